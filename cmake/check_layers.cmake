# Fails when a source under src/ includes a header of a higher layer, or
# spells an include so that no check can follow where it leads.
#   cmake -DSOURCE_DIR=<repo>/src [-DBINARY_DIR=<build folder>] -P check_layers.cmake
# The layers, lowest first; each may include its own and those below it.
# Any loop of includes that crosses layers has an include going up, so no
# such loop passes either.
set(LAYERS services platform ui widgets views app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<repo>/src")
endif()

# The include directives of any spelling: `#`, the digraph `%:`, spaces or a
# comment before the name, and the other names GCC reads (include_next,
# import). A line ending in a backslash goes on in the next: a directive may
# be split there, even inside its name.
set(directive "^[ \t]*(#|%:)[ \t]*(/\\*[^*]*\\*/[ \t]*)*([a-z_]*)")
set(plain_path "^(\"[^\"]+\"|<[^>]+>)[ \t]*(/[/*].*)?$")
set(include_line "^[ \t]*(#|%:)[ \t]*(/\\*[^*]*\\*/[ \t]*)*(include|include_next|import)[ \t]*(\"[^\"]+\"|<[^>]+>)")

# The path an include line names, in quotes or angle brackets; empty when it
# names none.
function(included_path line out)
  set(path "")
  if(line MATCHES "${directive}" AND CMAKE_MATCH_3 MATCHES "^(include|include_next|import)$")
    string(REGEX REPLACE "${directive}[ \t]*" "" rest "${line}")
    if(rest MATCHES "${plain_path}")
      string(REGEX REPLACE "^[<\"]([^>\"]+)[>\"].*$" "\\1" path "${rest}")
    endif()
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Every path under src/ that an include line of `src` may reach: beside the
# including file (where the quoted form looks first) and from the top of src/,
# each with ".." resolved, so "../widgets/x.h" and "services/../widgets/x.h"
# are judged as the widgets header they name (a path leaving src/ starts with
# ".." and names no layer). Both forms, <...> and "...".
function(reached_headers src line out_header out_paths)
  included_path("${line}" header)
  get_filename_component(dir ${src} DIRECTORY)
  set(paths "")
  foreach(path "${SOURCE_DIR}/${dir}/${header}" "${SOURCE_DIR}/${header}")
    cmake_path(NORMAL_PATH path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${SOURCE_DIR})
    list(APPEND paths "${path}")
  endforeach()
  set(${out_header} "${header}" PARENT_SCOPE)
  set(${out_paths} "${paths}" PARENT_SCOPE)
endfunction()

# The folders of the build that a path must not name: its usual name and the
# one this build has.
set(build_names build)
if(BINARY_DIR)
  get_filename_component(build_name "${BINARY_DIR}" NAME)
  list(APPEND build_names "${build_name}")
endif()

# Where the compiler looks cannot be judged from the line itself when the path
# climbs (`..` through the include roots reaches any folder, the build's links
# to a higher layer among them), starts at the root of the disk, names the
# build folder, or is no path at all but a macro: such a line is refused
# whatever it would reach.
function(spelling_problems src out)
  set(found "")
  file(STRINGS ${SOURCE_DIR}/${src} lines REGEX "^[ \t]*(#|%:)")
  foreach(line ${lines})
    if(NOT line MATCHES "${directive}")
      continue()
    endif()
    set(name "${CMAKE_MATCH_3}")
    string(STRIP "${line}" shown)
    if(line MATCHES "\\\\$")
      foreach(word include_next import)
        string(FIND "${word}" "${name}" at)
        if(at EQUAL 0)
          string(APPEND found "  src/${src}: ${shown} is split over lines\n")
          break()
        endif()
      endforeach()
      continue()
    endif()
    if(NOT name MATCHES "^(include|include_next|import)$")
      continue()
    endif()
    included_path("${line}" path)
    if(path STREQUAL "")
      string(APPEND found "  src/${src}: ${shown} names no path in quotes or angle brackets (a macro?)\n")
      continue()
    endif()
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND found "  src/${src}: ${shown} goes up a folder with ..\n")
    endif()
    if(path MATCHES "^/")
      string(APPEND found "  src/${src}: ${shown} is an absolute path\n")
    endif()
    string(REPLACE "/" ";" parts "${path}")
    list(POP_BACK parts) # the file's own name: "build_settings.h" is a header like any other
    foreach(part ${parts})
      list(FIND build_names "${part}" at)
      if(NOT at EQUAL -1)
        string(APPEND found "  src/${src}: ${shown} names the build folder\n")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.in)
set(problems "")
set(spellings "")
foreach(src ${sources})
  spelling_problems(${src} found)
  string(APPEND spellings "${found}")
  string(REGEX MATCH "^[^/]+" top ${src})
  list(FIND LAYERS ${top} own)
  if(own EQUAL -1)
    continue() # main.cpp: above every layer
  endif()
  file(STRINGS ${SOURCE_DIR}/${src} includes REGEX "${include_line}")
  foreach(line ${includes})
    reached_headers(${src} "${line}" header paths)
    foreach(path ${paths})
      string(REGEX MATCH "^[^/]+" target "${path}")
      list(FIND LAYERS "${target}" rank)
      if(rank GREATER own)
        string(APPEND problems "  src/${src} (${top}) includes ${header} (${target}, a higher layer)\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

# The save road inside the services runs one way: the calculator and the
# stock moves know nothing of the books, the books nothing of the bill
# payments or the document services that stand on them.
set(road_files services/documents services/stock_moves services/posting)
set(road_above_services/documents "services/(posting|bill_payments|[a-z_]+_service)\\.h")
set(road_above_services/stock_moves "services/(documents|posting|bill_payments|[a-z_]+_service)\\.h")
set(road_above_services/posting "services/(bill_payments|[a-z_]+_service)\\.h")
foreach(base ${road_files})
  foreach(ext h cpp)
    if(NOT EXISTS ${SOURCE_DIR}/${base}.${ext})
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${base}.${ext} includes REGEX "${include_line}")
    foreach(line ${includes})
      reached_headers(${base}.${ext} "${line}" header paths)
      foreach(path ${paths})
        if(path MATCHES "^${road_above_${base}}$")
          string(APPEND problems "  src/${base}.${ext} includes ${header} (higher on the save road)\n")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

set(report "")
if(problems)
  string(REPLACE ";" " < " order "${LAYERS}")
  string(APPEND report "Includes against the layers (${order}) or the save road (documents, stock_moves < posting < bill_payments, services):\n${problems}"
                       "A layer uses only the ones below it: pass what it needs from above as a callback.\n")
endif()
if(spellings)
  string(APPEND report "Includes under src/ whose reach no check can follow:\n${spellings}"
                       "Name a header in quotes or angle brackets, from its layer's folder (\"services/money.h\") or beside the"
                       " file, with no .., no absolute path, no build folder, and never through a macro.\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
