# The `source_rules` test: rules of the code that a search of the sources
# keeps. Each rule names a pattern that no line under its folder may hold,
# outside the files that are that job's one place. A small tree first shows
# that each rule finds its pattern and lets its own files through.
#   cmake -DSOURCE_DIR=<repo>/src -DWORK_DIR=<scratch folder> -P test_sources.cmake
foreach(var SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "test_sources: pass -D${var}=...")
  endif()
endforeach()

# Each rule: its name, the folder under src/ it covers, the files (relative to
# src/) that may hold the pattern, the pattern, a line it must find and what
# the report says.
set(rules clock stamps stock books screen_sql tab_order tables styles colours failures class_names held_writes)

set(clock_folder "")
set(clock_allowed services/clock.cpp)
set(clock_pattern "QDateTime::current(DateTime|MSecsSinceEpoch|SecsSinceEpoch)|QDate::currentDate|QTime::currentTime|system_clock|(^|[^a-zA-Z_.>])time\\((nullptr|NULL|0)\\)")
set(clock_sample "    const QDate today = QDate::currentDate();")
set(clock_says "reads the system clock: read Clock::now(), which tests fix")

# A table whose schema default stamps a row from SQLite's clock is written
# through DatabaseHandle::insertRow, which gives the stamp from the program's
# clock; Posting's money account gives its own.
set(stamps_folder "")
set(stamps_allowed services/posting.cpp)
set(stamps_pattern "(INSERT( OR [A-Z]+)? INTO|REPLACE INTO) (main\\.)?(tenants|users|accounts|inventory)([^_a-z]|$)")
set(stamps_sample "    tx.updateSql(QStringLiteral(\"INSERT INTO accounts (tenant_id, name, type) VALUES (?, ?, ?)\"), {1, name, type});")
set(stamps_says "inserts a row whose stamp the schema takes from SQLite's clock: insertRow gives it from Clock")

set(stock_folder "")
set(stock_allowed services/stock_moves.cpp)
set(stock_pattern "(INSERT( OR [A-Z]+)? INTO|REPLACE INTO|UPDATE|DELETE FROM) inventory([^_a-z]|$)|(insertRow|updateRows|deleteRows)\\(QStringLiteral\\(\"inventory\"\\)")
set(stock_sample "    tx.deleteRows(QStringLiteral(\"inventory\"), QStringLiteral(\"product_id = ?\"), {id});")
set(stock_says "writes a stock row: StockMoves makes every stock write")

# The books: Posting's own files (the upgrade's rebuild of stored lines is
# Posting's too) and the interest posting of the books service.
set(books_folder "")
set(books_allowed services/posting.cpp services/schema_backfill.cpp services/books_service.cpp)
set(books_pattern "(INSERT( OR [A-Z]+)? INTO|REPLACE INTO|UPDATE|DELETE FROM) (main\\.)?(party_ledgers|ledgers)([^_a-z]|$)|(insertRow|updateRows|deleteRows)\\(QStringLiteral\\(\"(party_ledgers|ledgers)\"\\)|SET current_balance =")
set(books_sample "    \"UPDATE accounts SET current_balance = current_balance + ? WHERE id = ?\"")
set(books_says "writes a balance or a ledger line: Posting moves every live balance")

set(screen_sql_folder views)
set(screen_sql_allowed "")
set(screen_sql_pattern "(insertRow|updateRows|deleteRows|updateSql)\\(|\"(INSERT( OR [A-Z]+)? INTO|REPLACE INTO|DELETE FROM|UPDATE [a-z_.]+ SET) ")
set(screen_sql_sample "        db.updateSql(QStringLiteral(\"UPDATE products SET name = ? WHERE id = ?\"), {name, id});")
set(screen_sql_says "writes from a screen: writes go through a service")

set(tab_order_folder "")
set(tab_order_allowed "")
set(tab_order_pattern "setTabOrder\\(")
set(tab_order_sample "    setTabOrder(m_name, m_phone);")
set(tab_order_says "sets a Tab order: Tab follows the reading order (ui/keyboard_nav.h)")

set(tables_folder "")
# The upgrade makes the embedded definitions; a temporary table holds no row
# past its connection.
set(tables_allowed services/schema_upgrade.cpp)
set(tables_pattern "CREATE (VIRTUAL )?TABLE")
set(tables_sample "    db.execute(QStringLiteral(\"CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY)\"));")
set(tables_says "creates a table: tables are defined in assets/schema/")

# The widgets that keep a style sheet of their own: the screens that draw
# what the shared style sheet does not cover (the splash, sign-in, home and
# shell; a chip, a tile or an accent elsewhere), the shared widgets that style
# their own parts, Notice, and the theme that applies the shared sheet.
set(styles_folder "")
set(styles_allowed
    views/accounting/cheque_form_screen.cpp views/accounting/daybook_screen.cpp
    views/accounting/party_ledger_screen.cpp views/accounting/voucher_form_screen.cpp
    views/admin/communications_screen.cpp views/admin/users_screen.cpp
    views/core/home_screen.cpp views/core/login_screen.cpp views/core/main_layout.cpp views/core/splash_screen.cpp
    views/inventory/inventory_status_screen.cpp views/inventory/job_works_screen.cpp
    views/mandi/arhtiya_advance_form_screen.cpp views/masters/account_group_form_screen.cpp
    views/sales/print_document_screen.cpp
    widgets/app_drawer.cpp widgets/bill_payment_dialog.cpp widgets/branch_switcher.cpp widgets/custom_app_bar.cpp
    widgets/document_widgets.cpp widgets/form_frame.cpp widgets/placeholder_screen.cpp widgets/register_frame.cpp
    widgets/register_table.cpp widgets/searchable_list_modal.cpp widgets/share_dialog.cpp
    ui/notice.cpp ui/theme.cpp)
set(styles_pattern "setStyleSheet\\(")
set(styles_sample "    label->setStyleSheet(QStringLiteral(\"font-weight: 600;\"));")
set(styles_says "gives a widget a style sheet of its own: style by property in Theme::appStyleSheet()")

# Colours: the theme's files; below the theme, where ui/theme.h cannot be
# read, the printed page and the camera's view draw fixed colours and a few
# services answer the colour of a status (an audit action, a cheque, a
# voucher type, a provider, the cash account, the payment gateway's theme).
# White and transparent are written as Qt's own (Qt::white, Qt::transparent).
set(hex "[0-9A-Fa-f]")
set(colours_folder "")
set(colours_allowed ui/theme.h ui/theme.cpp ui/statement_colors.h
    platform/document_page.cpp platform/barcode_scanner.cpp
    services/admin/audit_log.cpp services/admin/communications.cpp services/admin/topup.cpp
    services/books_service.cpp services/cheque_service.cpp services/voucher_service.cpp)
set(colours_pattern "QColor( +[A-Za-z_][A-Za-z_0-9]*)? *[({] *[0-9]|QColor::fromRgba?F?\\( *[0-9]|qRgba?\\( *[0-9]|rgba?\\( *[0-9]|\"[^\"]*#${hex}${hex}${hex}${hex}${hex}${hex}(${hex}${hex})?([^0-9A-Za-z_]|$)|Qt::(black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)([^A-Za-z]|$)|(color|background|border[-a-z]*): *[^;\"%]*[^a-z-](black|red|green|blue|gr[ae]y|yellow|orange)([^a-z-]|$)")
set(colours_sample "    m_error->setProperty(\"shade\", QColor(0xEF, 0x44, 0x44)); // \"color: #EF4444;\"")
set(colours_says "writes a colour of its own: colours come from ui/theme.h")

# A failure the user sees reads "Error: " and its own text, worded in one place.
set(failures_folder "")
set(failures_allowed services/saving.cpp services/outcome.h)
set(failures_pattern "Outcome::failed\\(")
set(failures_sample "            return Outcome::failed(QStringLiteral(\"A BOM line lacks its raw material or quantity.\"));")
set(failures_says "words a failure of its own: Saving::failure words every failure")

# No class is named by a string of its name, which no build checks: a class
# of the same layer or below is tested with qobject_cast, and one above marks
# itself with what its lower layer gives (KeyboardNav::setDatePicker).
set(class_names_folder "")
set(class_names_allowed "")
set(class_names_pattern "inherits\\(\"[^Q]")
set(class_names_sample "    if (w->inherits(\"DateField\"))")
set(class_names_says "names a class by a string: use qobject_cast, or a mark the class sets from above")

# A write that a screen waits for answers an Outcome, and that answer is
# waited for through HeldWrite, which holds the screen until it is shown: a
# handler (or a function) of the screens taking the future itself is a wait
# outside the hold. The form shells hold their own saves (beginSave), and so
# do the two settings screens saving through their form frame's beginSave.
set(held_writes_folder "")
set(held_writes_allowed services/async.h ui/held_keys.cpp
    widgets/form_frame.cpp widgets/form_frame.h widgets/document_pages.cpp widgets/document_pages.h
    views/admin/company_profile_screen.cpp views/admin/communications_screen.cpp)
set(held_writes_pattern "\\((const )?QFuture<Outcome>")
set(held_writes_sample "    whenFinished(this, future, [this](QFuture<Outcome> done) { report(outcomeOf(done)); });")
set(held_writes_says "waits for a write outside its hold: HeldWrite (ui/held_keys.h) holds the screen until the answer is shown")

# The lines of the sources under `root` that break a rule, one report line each.
function(scan root out)
  set(found "")
  foreach(rule ${rules})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${${rule}_folder}/*.cpp ${root}/${${rule}_folder}/*.h)
    list(REMOVE_ITEM files ${${rule}_allowed})
    foreach(file ${files})
      file(STRINGS ${root}/${file} lines ENCODING UTF-8 REGEX "${${rule}_pattern}")
      foreach(line ${lines})
        string(STRIP "${line}" line)
        string(APPEND found "  src/${file} ${${rule}_says}:\n      ${line}\n")
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")

# The small tree: each rule's sample in a file of the folder it covers, and
# again in each of its own files.
set(tiny ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tiny})
foreach(rule ${rules})
  if(${rule}_folder STREQUAL "")
    set(place services/${rule}_breaks.cpp)
  else()
    set(place ${${rule}_folder}/core/${rule}_breaks.cpp)
  endif()
  file(WRITE ${tiny}/${place} "// ${rule}\n${${rule}_sample}\n")
  foreach(own ${${rule}_allowed})
    file(APPEND ${tiny}/${own} "${${rule}_sample}\n")
  endforeach()
endforeach()
file(WRITE ${tiny}/views/core/sound_screen.cpp
     "// Reads the day once from the program's clock.\nconst QDate day = Clock::now().date();\n"
     "const Rows rows = db.querySql(QStringLiteral(\"SELECT quantity FROM inventory WHERE product_id = ?\"), {id});\n"
     "QPushButton* save = saveButton(QStringLiteral(\"UPDATE PROFILE\"), [] {});\n"
     "label->setProperty(\"tone\", QStringLiteral(\"red\")); // a tone of the theme, not a colour\n"
     "const QString sheet = QStringLiteral(\"#mainLayout { background: %1; }\").arg(Theme::rgba(Brand::red));\n"
     "spinner = new Spinner(button, Qt::white, 20, 2); list->fill(Qt::transparent);\n"
     "if (w->inherits(\"QAbstractButton\") && qobject_cast<Navigator*>(w->parentWidget())) return Saving::failure(e, prefix);\n"
     "const Rows parties = db.querySql(QStringLiteral(\"SELECT created_at FROM accounts WHERE id = ?\"), {id});\n"
     "HeldWrite::run(this, write, [this](const Outcome& done) { report(done); }); const QFuture<Row> read = load();\n")
scan(${tiny} found)
foreach(rule ${rules})
  if(${rule}_folder STREQUAL "")
    set(place services/${rule}_breaks.cpp)
  else()
    set(place ${${rule}_folder}/core/${rule}_breaks.cpp)
  endif()
  string(REGEX REPLACE "([][\\^$.|?*+(){}])" "\\\\\\1" says "src/${place} ${${rule}_says}")
  if(NOT found MATCHES "${says}")
    string(APPEND failures "the ${rule} rule lets src/${place} through\n")
  endif()
  foreach(own ${${rule}_allowed})
    if(found MATCHES "src/${own} ")
      string(APPEND failures "the ${rule} rule refuses src/${own}, its own place:\n${found}\n")
    endif()
  endforeach()
endforeach()
if(found MATCHES "sound_screen")
  string(APPEND failures "a sound source breaks a rule:\n${found}\n")
endif()

scan(${SOURCE_DIR} found)
if(found)
  string(APPEND failures "Lines that break a rule of the code (docs/DEVELOPING.md):\n${found}")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
