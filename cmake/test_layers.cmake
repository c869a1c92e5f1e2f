# The `layers` test: the real tree passes the include check; each spelling of
# an upward include, and each whose reach cannot be judged from the line, put
# into a services file of a small tree, fails it (an allowed one passes); and
# the services library's own include paths reach no widgets header.
#   cmake -DSOURCE_DIR=<repo>/src -DBINARY_DIR=<build folder> -DWORK_DIR=<dir> -DCXX=<compiler>
#         -DSERVICES_INCLUDES=<the services library's include folders> -P test_layers.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set(failures "")

# Notes a failure unless `#include spelling` went as expected: an allowed one
# ends with code 0, any other fails with output matching `refusal`.
function(expect who spelling allowed code output refusal)
  if(allowed AND NOT code EQUAL 0)
    set(failures "${failures}${who} refuses #include ${spelling}:\n${output}\n" PARENT_SCOPE)
  elseif(NOT allowed AND (code EQUAL 0 OR NOT output MATCHES "${refusal}"))
    set(failures "${failures}${who} lets #include ${spelling} through:\n${output}\n" PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DBINARY_DIR=${BINARY_DIR} -P ${check}
                RESULT_VARIABLE code ERROR_VARIABLE output)
expect("the check over ${SOURCE_DIR}" "of its own" TRUE "${code}" "${output}" "")

# Each upward spelling, and one that stays inside its layer.
set(case 0)
foreach(spelling "<widgets/form_frame.h>" "\"widgets/form_frame.h\"" "\"../widgets/form_frame.h\""
                 "\"services/../widgets/form_frame.h\"" "<services/../widgets/form_frame.h>"
                 "\"../../src/widgets/form_frame.h\"" "\"money.h\"")
  math(EXPR case "${case} + 1")
  set(tree ${WORK_DIR}/check_${case}/src)
  file(REMOVE_RECURSE ${WORK_DIR}/check_${case})
  file(WRITE ${tree}/services/money.cpp "#include ${spelling}\n")
  file(WRITE ${tree}/services/money.h "#pragma once\n")
  file(WRITE ${tree}/widgets/form_frame.h "#pragma once\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
                  RESULT_VARIABLE code ERROR_VARIABLE output)
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${spelling}")
  string(COMPARE EQUAL "${header}" "money.h" allowed)
  expect("the check" "${spelling} in services" ${allowed} "${code}" "${output}"
         "src/services/money.cpp \\(services\\) includes ${header} \\(widgets")
endforeach()

# Spellings whose reach the check cannot judge from the line, each put into a
# services file: the compiler follows `..` through the include roots (and the
# build's links to every layer), an absolute path or a macro wherever they
# lead. Each case: the file, its text, and what the check must say of it
# (empty: the text passes).
set(spellings 0)
function(spelling file text refusal)
  math(EXPR n "${spellings} + 1")
  set(spellings ${n} PARENT_SCOPE)
  set(spelling_${n}_file "${file}" PARENT_SCOPE)
  set(spelling_${n}_text "${text}" PARENT_SCOPE)
  set(spelling_${n}_refusal "${refusal}" PARENT_SCOPE)
endfunction()
set(money "src/services/money.cpp: [^\n]*")
set(climbs "goes up a folder with \\.\\.")
spelling(services/money.cpp [=[#include <services/../../../include/widgets/widgets/form_frame.h>]=] "${money}${climbs}")
spelling(services/money.cpp [=[#include "services/../../../include/widgets/widgets/form_frame.h"]=] "${money}${climbs}")
spelling(services/admin/topup.cpp [=[#include <services/../../../include/widgets/widgets/form_frame.h>]=]
         "src/services/admin/topup.cpp: [^\n]*${climbs}")
spelling(services/admin/topup.cpp [=[#include "services/../../../include/widgets/widgets/form_frame.h"]=]
         "src/services/admin/topup.cpp: [^\n]*${climbs}")
spelling(services/money.cpp [=[#include "../../build/include/widgets/widgets/form_frame.h"]=]
         "${money}${climbs}\n *${money}names the build folder")
spelling(services/money.cpp [=[#include <build/include/widgets/widgets/form_frame.h>]=] "${money}names the build folder")
spelling(services/money.cpp "#include \"${WORK_DIR}/form_frame.h\"" "${money}is an absolute path")
spelling(services/money.cpp [=[#define UP "../widgets/form_frame.h"
#include UP]=] "${money}#include UP names no path in quotes or angle brackets")
spelling(services/money.cpp [=[#include /* the frame */ "form_frame.h"]=] "${money}names no path in quotes or angle brackets")
spelling(services/money.cpp [=[%:include "../widgets/form_frame.h"]=] "${money}${climbs}")
spelling(services/money.cpp [=[# /* the frame */ include_next "../widgets/form_frame.h"]=] "${money}${climbs}")
spelling(services/money.cpp [=[#import <widgets/form_frame.h>]=]
         "src/services/money.cpp \\(services\\) includes widgets/form_frame.h \\(widgets")
spelling(services/money.cpp [=[#include \
"../widgets/form_frame.h"]=] "${money}is split over lines")
spelling(services/money.cpp [=[#inc\
lude "../widgets/form_frame.h"]=] "${money}is split over lines")
spelling(services/money.cpp [=[#include "build_settings.h"
#include <QString> // strings]=] "")
spelling(services/admin/topup.cpp [=[#include "services/money.h"]=] "")
spelling(services/money.cpp [=[#define PARENT "../"
#define TWICE(x) \
    ((x) + (x))]=] "")
foreach(case RANGE 1 ${spellings})
  set(tree ${WORK_DIR}/spelling_${case}/src)
  file(REMOVE_RECURSE ${WORK_DIR}/spelling_${case})
  file(WRITE ${tree}/services/money.h "#pragma once\n")
  file(WRITE ${tree}/widgets/form_frame.h "#pragma once\n")
  file(WRITE ${tree}/${spelling_${case}_file} "${spelling_${case}_text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check}
                  RESULT_VARIABLE code ERROR_VARIABLE output)
  string(COMPARE EQUAL "${spelling_${case}_refusal}" "" allowed)
  expect("the check" "in ${spelling_${case}_file}: ${spelling_${case}_text}\n" ${allowed} "${code}" "${output}"
         "${spelling_${case}_refusal}")
endforeach()

# The compiler refuses what the services library cannot see, though the
# header exists; the library's own headers still compile.
set(flags -std=c++20 -fPIC -fsyntax-only)
list(REMOVE_DUPLICATES SERVICES_INCLUDES)
foreach(dir ${SERVICES_INCLUDES})
  if(NOT dir MATCHES "^/usr/include/?$") # the compiler's own: naming it again breaks its C++ headers
    list(APPEND flags -I${dir})
  endif()
endforeach()
set(case 0)
foreach(spelling "<widgets/form_frame.h>" "\"widgets/form_frame.h\"" "\"services/../widgets/form_frame.h\""
                 "\"services/api_constants.h\"")
  math(EXPR case "${case} + 1")
  set(probe ${WORK_DIR}/probe_${case}.cpp)
  file(WRITE ${probe} "#include ${spelling}\n")
  execute_process(COMMAND ${CXX} ${flags} ${probe} RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE output)
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${spelling}")
  string(COMPARE EQUAL "${header}" "services/api_constants.h" allowed)
  expect("the services library" "${spelling}" ${allowed} "${code}" "${output}" "${header}: No such file or directory")
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
