/*
 * Checks, posts, edits and reloads double-entry vouchers, and supplies the register's rows,
 * colours and texts. Typed amounts are turned into paise in readLines, problemOfRead judges those
 * figures, and postVoucher writes the same ones, so what was checked is what gets stored. A save
 * keeps three things in step: the vouchers row, its voucher_entries, and the lines and balances
 * behind Posting::Books. An edit first takes the stored voucher off the books, then rewrites the
 * row, drops the old entries and goes through the same posting loop as a new voucher.
 */
#include "services/voucher_service.h"

#include "services/bounds.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/kept_write.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/plain_date.h"
#include "services/saving.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <QtMath>

#include <sqlite3.h>

namespace VoucherService {

namespace {

const QString kDr = QStringLiteral("Dr");
// Stamped with the voucher id on each book line posted here, and the key by which undoVoucherLines
// finds those lines again. Changing the text would put lines already stored under the old one out
// of reach of a later edit.
const QString kVoucherRef = QStringLiteral("Voucher");

// Takes a stored voucher's lines off the books. What its entries moved that
// the lines do not carry (a voucher of an earlier build) is written as a line
// of its own, so each balance still moves back by exactly its entries.
void undoVoucherLines(Posting::Books& books, const Rows& entries, qint64 voucherId)
{
    // Net movement per account according to the stored entries, debits positive and credits
    // negative. Several entries on one account add up, so Dr 500 and Cr 200 stand as 300.
    QHash<qint64, Money> stood;
    for (const Row& line : entries) {
        if (const auto account = Documents::idOf(line.value(QStringLiteral("account_id")))) {
            const Money amount = Money::fromStored(line.value(QStringLiteral("amount")));
            stood[*account] += line.value(QStringLiteral("type")).toString() == kDr ? amount : -amount;
        }
    }
    const QHash<qint64, Money> taken = books.takeOff(kVoucherRef, voucherId);
    // An account may appear on only one side, in the entries or in the book lines, so both key
    // sets are joined and duplicates dropped. Sorting is needed for std::unique and also gives a
    // fixed order in place of the hash's.
    QList<qint64> accounts = stood.keys() + taken.keys();
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    for (qint64 account : accounts) {
        // An account absent from either hash counts as zero. If the entries hold Dr 500 but no
        // book line was taken off, left is 0 - 500 = -500, and that adjustment brings the balance
        // down by the missing 500.
        const Money left = taken.value(account) - stood.value(account);
        if (!left.isZero())
            books.adjust(account, left, QStringLiteral("Balance adjustment: Voucher #") + QString::number(voucherId),
                         voucherId, QString::number(voucherId));
    }
}

// A line's two amount fields read once, as amountOf and Bounds::typedAtSave
// read them: a typed number is read a single time for both. The amounts are
// whole paise; the typed figures are kept only for the bounds check.
struct ReadLine {
    Money debit;             // amountOf(line.debit), in paise
    Money credit;            // amountOf(line.credit), in paise
    double debitAtSave = 0;  // Bounds::typedAtSave(line.debit)
    double creditAtSave = 0; // Bounds::typedAtSave(line.credit)
};

// Fills both figures from one parse when the text is a plain number, and otherwise falls back to
// the two separate readers. The amount is rounded to the paisa while the bounds figure stays as
// typed: "100.456" gives 100.46 and 100.456.
void readField(const QString& text, Money* amount, double* typedAtSave)
{
    if (const std::optional<double> number = Format::readTyped(text)) {
        *amount = Money::fromRupees(roundToPaisa(*number));
        *typedAtSave = *number;
        return;
    }
    *amount = Money::fromRupees(amountOf(text));
    *typedAtSave = Bounds::typedAtSave(text);
}

// The result has one element per form line, in the same order. problemOfRead and postVoucher pair
// the two lists by index and rely on that.
QList<ReadLine> readLines(const QList<VoucherLine>& lines)
{
    QList<ReadLine> read;
    read.reserve(lines.size());
    for (const VoucherLine& line : lines) {
        ReadLine r;
        readField(line.debit, &r.debit, &r.debitAtSave);
        readField(line.credit, &r.credit, &r.creditAtSave);
        read.append(r);
    }
    return read;
}

// problemOf, on the lines as readLines read them.
QString problemOfRead(const VoucherEntry& entry, const QList<ReadLine>& read)
{
    // An invalid day would be stored as an empty date.
    if (!entry.date.isValid())
        return invalidDateText();
    Totals t;
    // Rows are judged in screen order and the first problem ends the check, so the user is told
    // about the topmost faulty row.
    for (qsizetype i = 0; i < entry.lines.size(); ++i) {
        const ReadLine& r = read.at(i);
        const Money dr = r.debit;
        const Money cr = r.credit;
        if (!entry.lines.at(i).accountId)
            return QStringLiteral("All rows must have a selected ledger account.");
        // The bounds come before the sign and zero tests, so a figure that is not finite is
        // refused before it is compared or added to the totals.
        Bounds::Check typed;
        typed.amount(r.debitAtSave).amount(r.creditAtSave);
        if (!typed.ok())
            return typed.problem();
        if (dr > Money() && cr > Money())
            return QStringLiteral("An entry cannot have both Debit and Credit amounts.");
        if (dr.isZero() && cr.isZero())
            return QStringLiteral("Please remove zero-value rows.");
        // Only amounts above 0 are posted, so a negative one would leave the
        // stored lines out of balance.
        if (dr < Money() || cr < Money())
            return QStringLiteral("Amounts cannot be negative.");
        // Sums of whole paise, as totalsOf adds them.
        t.debit += dr;
        t.credit += cr;
    }
    // Rows that each pass the bound can still add up to more than it, so the sums are checked
    // again before they are compared.
    Bounds::Check totals;
    totals.amount(t.debit).amount(t.credit);
    if (!totals.ok())
        return totals.problem();
    // Balanced means equal in paise, each line taken to the paisa.
    if (t.debit != t.credit)
        return QStringLiteral("Total Debit must equal Total Credit!");
    // Reached with zero only by a voucher without lines, as each row that passes the loop has one
    // side above zero.
    if (t.debit.isZero())
        return QStringLiteral("Voucher amount cannot be zero.");
    return {};
}

// Reads the leading ten characters, so "2024-04-05 10:30:00" gives 5 April 2024. On failure it
// returns false and leaves *out untouched.
bool readDate(const QString& text, QDate* out)
{
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

} // namespace

const QStringList& voucherTypes()
{
    static const QStringList types{QStringLiteral("Journal"), QStringLiteral("Payment"), QStringLiteral("Receipt"),
                                   QStringLiteral("Contra")};
    return types;
}

double amountOf(const QString& typed)
{
    // To the paisa, as the entry is stored and its balance moves; a typed
    // "inf" stays NaN for the bound check.
    return Bounds::typedAmount(typed);
}

// Each line is rounded before it is added: two lines of 10.004 total 20.00, where rounding the sum
// would give 20.01.
Totals totalsOf(const QList<VoucherLine>& lines)
{
    // Sums of whole paise, without the residue of adding binary fractions.
    Totals t;
    for (const auto& line : lines) {
        t.debit += Money::fromRupees(amountOf(line.debit));
        t.credit += Money::fromRupees(amountOf(line.credit));
    }
    return t;
}

// Two zero totals are equal but do not count as balanced, which keeps an empty form from passing.
bool isBalanced(const Totals& totals)
{
    return totals.debit == totals.credit && totals.debit > Money();
}

// The text is kept exactly as typed. A zero, negative or unreadable value leaves the credit alone,
// and so does NaN, since NaN > 0 is false.
void typeDebit(VoucherLine& line, const QString& text)
{
    line.debit = text;
    if (amountOf(text) > 0)
        line.credit = QStringLiteral("0");
}

void typeCredit(VoucherLine& line, const QString& text)
{
    line.credit = text;
    if (amountOf(text) > 0)
        line.debit = QStringLiteral("0");
}

QString problemOf(const VoucherEntry& entry)
{
    return problemOfRead(entry, readLines(entry.lines));
}

Outcome postVoucher(DatabaseHandle& db, const VoucherEntry& entry, qint64 tenantId)
{
    // Each typed amount is read once, for the checks and the writes alike.
    const QList<ReadLine> read = readLines(entry.lines);
    return Saving::save(db, problemOfRead(entry, read), QStringLiteral("Offline Voucher Save Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const qint64 fy = Documents::activeFinancialYearId(tx);
        const QString dateText = Format::businessDate(entry.date);
        Posting::Books books(tx, tenantId, fy);
        qint64 voucherId = 0;
        if (entry.id) {
            // The refusals for a missing voucher, one posted elsewhere and a bad stored amount all
            // come before the first write of an edit.
            const Rows stored = tx.queryTable(QStringLiteral("vouchers"), QStringLiteral("id = ?"), {*entry.id});
            if (stored.isEmpty())
                return Outcome::refused(QStringLiteral("This voucher no longer exists."));
            const QString postedFrom = stored.first().value(QStringLiteral("posted_from")).toString();
            if (!postedFrom.trimmed().isEmpty())
                return Outcome::refused(readOnlyText(postedFrom));
            voucherId = *entry.id;
            // Read before the rows are deleted further down, because the undo needs the old
            // amounts and accounts.
            const Rows old = tx.queryTable(QStringLiteral("voucher_entries"), QStringLiteral("voucher_id = ?"),
                                           {voucherId});
            // Undoing a stored Inf would leave the balances at Inf or NaN.
            if (const QString bad = Documents::storedProblem(stored.first(), old); !bad.isEmpty())
                return Outcome::refused(bad);
            // Has to run before the new lines are posted: they carry the same reference type and
            // id, so a later undo would take them off as well.
            undoVoucherLines(books, old, voucherId);
            // Only the form's four fields are rewritten; the row keeps its id, branch_id,
            // tenant_id and financial_year_id.
            tx.updateRows(QStringLiteral("vouchers"),
                          {{QStringLiteral("type"), entry.type},
                           {QStringLiteral("date"), dateText},
                           {QStringLiteral("ref_no"), entry.refNo.trimmed()},
                           {QStringLiteral("narration"), entry.narration.trimmed()}},
                          QStringLiteral("id = ?"), {voucherId});
            // Entries are replaced as a whole rather than matched one by one, so removed, added
            // and reordered lines need no special handling.
            tx.deleteRows(QStringLiteral("voucher_entries"), QStringLiteral("voucher_id = ?"), {voucherId});
        } else {
            // branch_id is a literal 0, so the parameter numbers run one behind the column
            // positions: ?1 is date and ?6 is type. The bindings below must follow any change to
            // the column list.
            KeptWrite voucher(tx, QByteArrayLiteral("INSERT INTO vouchers (branch_id, date, financial_year_id, narration, "
                                                    "ref_no, tenant_id, type) VALUES (0, ?1, ?2, ?3, ?4, ?5, ?6)"));
            voucher.text(1, dateText.toUtf8());
            voucher.integer(2, fy);
            voucher.text(3, entry.narration.trimmed().toUtf8());
            voucher.text(4, entry.refNo.trimmed().toUtf8());
            voucher.integer(5, tenantId);
            voucher.text(6, entry.type.toUtf8());
            voucher.run();
            // Must be read before anything else is inserted on this connection, since the next
            // insert into a rowid table would replace the value.
            voucherId = sqlite3_last_insert_rowid(tx.raw());
        }
        // Filled once with what all lines share; the loop changes only the account and the two
        // amounts. It needs voucherId settled, both as the reference and as the voucher number
        // when no ref no was typed. A blank narration becomes, for example, "Payment Voucher".
        Posting::Line posted;
        posted.date = dateText;
        posted.particulars = entry.narration.trimmed().isEmpty() ? entry.type + QStringLiteral(" Voucher")
                                                                 : entry.narration.trimmed();
        posted.refType = kVoucherRef;
        posted.refId = voucherId;
        posted.voucherType = entry.type;
        posted.voucherNo = entry.refNo.trimmed().isEmpty() ? QString::number(voucherId) : entry.refNo.trimmed();
        KeptWrite entryLine(tx, QByteArrayLiteral("INSERT INTO voucher_entries (account_id, amount, type, voucher_id) "
                                                  "VALUES (?1, ?2, ?3, ?4)"));
        for (qsizetype i = 0; i < entry.lines.size(); ++i) {
            const VoucherLine& line = entry.lines.at(i);
            const Money dr = read.at(i).debit;
            const Money cr = read.at(i).credit;
            // The checks let through rows with exactly one side above zero, so each form line
            // yields one entry row. A line with debit 250 and credit 0 stores 250 as "Dr" and
            // skips the credit.
            for (const auto& [amount, type] : {std::pair{dr, "Dr"}, std::pair{cr, "Cr"}}) {
                if (amount <= Money())
                    continue;
                // The account is dereferenced without a test here because problemOfRead has
                // already refused rows that lack one.
                entryLine.integer(1, *line.accountId);
                entryLine.real(2, amount.rupees());
                // fromRawData wraps the bytes without copying, which holds because both literals
                // live as long as the program. The length 2 fits "Dr" and "Cr" alike.
                entryLine.text(3, QByteArray::fromRawData(type, 2));
                entryLine.integer(4, voucherId);
                entryLine.run();
            }
            posted.accountId = *line.accountId;
            posted.debit = dr > Money() ? dr : Money();
            posted.credit = cr > Money() ? cr : Money();
            books.post(posted);
        }
        return Outcome::done(voucherId);
    });
}

// An unknown id returns found as false with today's date and no lines. A null or unreadable stored
// date also shows as today, and a null type as Journal.
LoadedVoucher loadVoucher(DatabaseHandle& db, qint64 id, const QHash<qint64, QString>& accountNames,
                          const QDate& today)
{
    LoadedVoucher out;
    out.entry.date = today;
    const Rows rows = db.queryTable(QStringLiteral("vouchers"), QStringLiteral("id = ?"), {id});
    if (rows.isEmpty())
        return out;
    const Row& v = rows.first();
    out.found = true;
    out.entry.id = id;
    const QVariant type = v.value(QStringLiteral("type"));
    out.entry.type = type.isNull() ? QStringLiteral("Journal") : type.toString();
    out.entry.refNo = v.value(QStringLiteral("ref_no")).toString();
    out.entry.narration = v.value(QStringLiteral("narration")).toString();
    const QVariant date = v.value(QStringLiteral("date"));
    if (!date.isNull()) {
        QDate d;
        out.entry.date = readDate(date.toString(), &d) ? d : today;
    }
    // Trimmed as in postVoucher, so a posted_from of spaces alone counts as editable in both
    // places.
    out.postedFrom = v.value(QStringLiteral("posted_from")).toString().trimmed();
    // Entries are inserted in form order, so sorting by id brings the lines back as they were
    // entered.
    const Rows lines = db.queryTable(QStringLiteral("voucher_entries"), QStringLiteral("voucher_id = ?"), {id},
                                     QStringLiteral("id ASC"));
    for (const Row& line : lines) {
        VoucherLine l;
        const QVariant account = line.value(QStringLiteral("account_id"));
        if (!account.isNull())
            l.accountId = Format::readInt(account);
        // Only the name falls back; the line keeps its stored account id, so an account missing
        // from the hash is still identified.
        l.accountName = l.accountId && accountNames.contains(*l.accountId) ? accountNames.value(*l.accountId)
                                                                              : QStringLiteral("Unknown Account");
        const QString amount = Format::plain(Format::readNumber(line.value(QStringLiteral("amount"))));
        // Whatever is not "Dr" goes to the credit side, the same reading undoVoucherLines uses.
        // The other side keeps its default "0".
        if (line.value(QStringLiteral("type")).toString() == kDr)
            l.debit = amount;
        else
            l.credit = amount;
        out.entry.lines.append(l);
    }
    return out;
}

QString readOnlyText(const QString& postedFrom)
{
    return QStringLiteral("This voucher was posted from %1 and can't be edited here.").arg(postedFrom);
}

Rows loadAccounts(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT id, name, type FROM accounts ORDER BY name ASC"));
}

namespace {

// Each voucher's larger side from the covering index of its lines, newest
// voucher first: rows stream in id order with no grouping pass. The larger
// side, as a one-sided receipt or payment has only its Cr or its Dr line.
const RegisterPage::Listing& registerListing()
{
    // The inner query gives one sum per type and MAX takes the larger: Dr 300 and 200 against Cr
    // 500 shows 500, and a lone Cr of 750 shows 750. WHERE 1 is true for each row and leaves room
    // for conditions joined with AND. The MATCH prefix limits the search to the three named
    // columns.
    static const RegisterPage::Listing l{
        "SELECT v.id, v.date, v.ref_no, v.type, v.narration, v.posted_from, "
        "(SELECT MAX(s) FROM (SELECT SUM(e.amount) AS s FROM voucher_entries e "
        "WHERE e.voucher_id = v.id AND e.type IN ('Dr', 'Cr') GROUP BY e.type)) AS total_amount "
        "FROM vouchers v WHERE 1",
        "v.id",
        {"v.ref_no", "v.type", "v.narration"},
        {"SELECT rowid FROM voucher_search WHERE voucher_search MATCH '{ref_no type narration} : ' || :match"}};
    return l;
}

} // namespace

// Windows are cut by id rather than by offset, so a voucher added at the top between two reads
// does not shift the next window.
RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

// Compares the stored spelling, case included, so pass the raw type and not the upper-case result
// of typeText. Journal and unknown types share the last colour.
QColor typeColor(const QString& type)
{
    if (type == QLatin1String("Payment"))
        return QColor(0xE5, 0x39, 0x35);
    if (type == QLatin1String("Receipt"))
        return QColor(0x43, 0xA0, 0x47);
    if (type == QLatin1String("Contra"))
        return QColor(0xFB, 0x8C, 0x00);
    return QColor(0x7B, 0xAE, 0x37);
}

// Only a null type becomes "JOURNAL"; an empty text stays empty.
QString typeText(const QVariant& type)
{
    return (type.isNull() ? QStringLiteral("Journal") : type.toString()).toUpper();
}

QString totalText(const QVariant& total)
{
    return Format::money(total);
}

} // namespace VoucherService
