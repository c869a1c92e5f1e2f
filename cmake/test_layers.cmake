# The `layers` test: the real build passes the layer check; small trees with
# a dependency listing (as `ninja -t deps` prints it) in which an object reads
# a file of a higher layer, or reads back up the save road, fail it, by any
# road the compiler can take there; a small Ninja build whose sources reach a
# higher layer in spellings that no include root stops fails it too, and its
# lower library, linked as the layer libraries are, fails to link a call to a
# higher layer's function declared by hand, and the check fails one declared
# weak, which links; and the services library's own include roots reach no
# widgets header.
#   cmake -DSOURCE_DIR=<repo>/src -DBINARY_DIR=<build folder> -DOBJECTS=<objects file> -DNINJA=<ninja>
#         -DNM=<nm> -DWORK_DIR=<dir> -DCXX=<compiler> -DSERVICES_INCLUDES=<the services library's include folders>
#         -DLAYER_LINK_OPTIONS=<the services library's link options> -P test_layers.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set(failures "")
file(REMOVE_RECURSE ${WORK_DIR})

# Runs the check; notes a failure unless it passes (`refusal` empty) or fails
# with output matching `refusal`.
function(expect who refusal)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${check} RESULT_VARIABLE code ERROR_VARIABLE output)
  if(refusal STREQUAL "" AND NOT code EQUAL 0)
    set(failures "${failures}${who} fails:\n${output}\n" PARENT_SCOPE)
  elseif(NOT refusal STREQUAL "" AND (code EQUAL 0 OR NOT output MATCHES "${refusal}"))
    set(failures "${failures}${who} passes, or fails otherwise than by \"${refusal}\":\n${output}\n" PARENT_SCOPE)
  endif()
endfunction()

expect("the check over ${BINARY_DIR}" ""
       -DSOURCE_DIR=${SOURCE_DIR} -DBINARY_DIR=${BINARY_DIR} -DOBJECTS=${OBJECTS} -DNINJA=${NINJA} -DNM=${NM}
       -DWORK_DIR=${WORK_DIR}/real)

# The small tree: services below widgets, each with a unity object, and the
# save road's three sources on their own.
set(fixture ${WORK_DIR}/fixture)
set(build ${fixture}/build)
foreach(file services/money.h services/money.cpp services/bill_payments.h services/sale_service.h
             services/posting.h services/posting.cpp services/documents.h services/documents.cpp
             services/stock_moves.cpp services/build_settings.h.in
             widgets/form_frame.h widgets/form_frame.cpp widgets/frame.hpp widgets/frame_settings.h.in)
  file(WRITE ${fixture}/src/${file} "#pragma once\n")
endforeach()
file(WRITE ${fixture}/tests/support/helper.h "#pragma once\n")
# Generated headers: two as their templates make them, a widgets header's
# text where a services template's output belongs, and a copy named as a
# generated header in a folder the configure writes none to.
file(WRITE ${fixture}/src/services/forged_settings.h.in "#pragma once\n#define FORGED @FORGED@\n")
foreach(file generated/build_settings.h generated/frame_settings.h copied/build_settings.h)
  file(WRITE ${build}/${file} "#pragma once\n")
endforeach()
file(WRITE ${build}/generated/forged_settings.h "#pragma once\ninline int frame() { return 1; }\n")
# A plain file in an include root, where the configure makes only links.
file(WRITE ${build}/include/services/services/plain.h "#pragma once\ninline int frame() { return 1; }\n")
foreach(file qrc_assets.cpp stray/copy.h
             kestro_services_autogen/mocs_compilation.cpp kestro_widgets_autogen/include/form_frame.moc
             CMakeFiles/kestro_widgets.dir/cmake_pch.hxx CMakeFiles/kestro_services.dir/cmake_pch.hxx
             CMakeFiles/kestro_services.dir/Unity/unity_0.cxx CMakeFiles/kestro_widgets.dir/Unity/unity_0.cxx
             CMakeFiles/tst_money.dir/tst_money.cpp)
  file(WRITE ${build}/${file} "\n")
endforeach()
# The include roots: folders of links, as the build makes them.
foreach(header services/money.h services/posting.h services/bill_payments.h widgets/form_frame.h)
  string(REGEX MATCH "^[^/]+" layer ${header})
  get_filename_component(dir ${build}/include/${layer}/${header} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${fixture}/src/${header} ${build}/include/${layer}/${header} SYMBOLIC)
endforeach()
# A file link inside services to a widgets header, and one outside the tree.
file(CREATE_LINK ../widgets/form_frame.h ${fixture}/src/services/frame_link.h SYMBOLIC)
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
file(CREATE_LINK ${fixture}/src/widgets/form_frame.h ${WORK_DIR}/elsewhere/frame.h SYMBOLIC)

set(unity CMakeFiles/kestro_services.dir/Unity/unity_0.cxx)
set(road_objects CMakeFiles/kestro_services.dir/src/services/documents.cpp.o
                 CMakeFiles/kestro_services.dir/src/services/stock_moves.cpp.o
                 CMakeFiles/kestro_services.dir/src/services/posting.cpp.o)
set(services_objects ${unity}.o CMakeFiles/kestro_services.dir/qrc_assets.cpp.o
                     CMakeFiles/kestro_services.dir/kestro_services_autogen/mocs_compilation.cpp.o ${road_objects})
set(widgets_objects CMakeFiles/kestro_widgets.dir/Unity/unity_0.cxx.o)
file(WRITE ${build}/objects.cmake "set(LAYER_TARGETS kestro_services=services kestro_widgets=widgets)\n"
                                  "set(GENERATED_HEADERS generated/build_settings.h=services/build_settings.h.in "
                                  "generated/frame_settings.h=widgets/frame_settings.h.in "
                                  "generated/forged_settings.h=services/forged_settings.h.in)\n"
                                  "set(OBJECTS_kestro_services \"${services_objects}\")\n"
                                  "set(OBJECTS_kestro_widgets ${widgets_objects})\n")

# One object's record in the listing.
function(record out object)
  list(LENGTH ARGN count)
  set(lines "${object}: #deps ${count}, deps mtime 1797447740085637475 (VALID)\n")
  foreach(path ${ARGN})
    string(APPEND lines "    ${path}\n")
  endforeach()
  set(${out} "${${out}}${lines}\n" PARENT_SCOPE)
endfunction()

# The listing of a sound build, with `extra` read by the object `reader`
# (and without `missing`'s record).
function(listing file reader extra missing)
  set(text "")
  set(reads_${unity}.o ${unity} /usr/include/stdc-predef.h ../src/services/money.cpp
                       include/services/services/money.h /usr/include/x86_64-linux-gnu/qt6/QtCore/qstring.h
                       generated/build_settings.h CMakeFiles/kestro_services.dir/cmake_pch.hxx)
  set(reads_CMakeFiles/kestro_services.dir/qrc_assets.cpp.o qrc_assets.cpp /usr/include/stdc-predef.h)
  set(reads_CMakeFiles/kestro_services.dir/kestro_services_autogen/mocs_compilation.cpp.o
      kestro_services_autogen/mocs_compilation.cpp)
  set(reads_CMakeFiles/kestro_services.dir/src/services/documents.cpp.o ../src/services/documents.cpp
      include/services/services/money.h)
  set(reads_CMakeFiles/kestro_services.dir/src/services/stock_moves.cpp.o ../src/services/stock_moves.cpp)
  set(reads_CMakeFiles/kestro_services.dir/src/services/posting.cpp.o ../src/services/posting.cpp
      include/services/services/posting.h ../src/services/documents.h)
  set(reads_${widgets_objects} CMakeFiles/kestro_widgets.dir/Unity/unity_0.cxx ../src/widgets/form_frame.cpp
      include/widgets/widgets/form_frame.h include/services/services/money.h ../src/widgets/frame.hpp
      generated/frame_settings.h generated/build_settings.h kestro_widgets_autogen/include/form_frame.moc
      CMakeFiles/kestro_widgets.dir/cmake_pch.hxx)
  # An object of a target of no layer (a test) reads what it likes.
  set(reads_CMakeFiles/tst_money.dir/tst_money.cpp.o CMakeFiles/tst_money.dir/tst_money.cpp
      ../tests/support/helper.h include/widgets/widgets/form_frame.h)
  foreach(object ${services_objects} ${widgets_objects} CMakeFiles/tst_money.dir/tst_money.cpp.o)
    if(object STREQUAL missing)
      continue()
    endif()
    if(object STREQUAL reader)
      list(APPEND reads_${object} ${extra})
    endif()
    record(text ${object} ${reads_${object}})
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

set(run -DSOURCE_DIR=${fixture}/src -DBINARY_DIR=${build} -DOBJECTS=${build}/objects.cmake)

# Each case: who reads, what it reads besides a sound build's reads (a file
# as the compiler names it: relative to the build folder or absolute), and
# what the check says (empty: it passes).
set(cases 0)
function(case reader extra refusal)
  math(EXPR n "${cases} + 1")
  set(cases ${n} PARENT_SCOPE)
  set(case_${n}_reader "${reader}" PARENT_SCOPE)
  set(case_${n}_extra "${extra}" PARENT_SCOPE)
  set(case_${n}_refusal "${refusal}" PARENT_SCOPE)
endfunction()
set(services_unit "${unity}\\.o \\(services\\) read ")
set(up "src/widgets/form_frame\\.h \\(widgets\\)")
set(posting CMakeFiles/kestro_services.dir/src/services/posting.cpp.o)
set(documents CMakeFiles/kestro_services.dir/src/services/documents.cpp.o)
case(none "" "")
case(${unity}.o "/usr/include/c++/12/vector;../src/services/money.h;include/services/services/bill_payments.h" "")
# Through the widgets include root, a path relative to the including file
# (what a split `#` line or a `..` spelling gives), a file link in services,
# a link outside the tree, an absolute path.
case(${unity}.o include/widgets/widgets/form_frame.h
     "${services_unit}include/widgets/widgets/form_frame\\.h, that is ${up}")
case(${unity}.o ../src/services/../widgets/form_frame.h "${services_unit}${up}")
case(${unity}.o ../src/services/frame_link.h "${services_unit}\\.\\./src/services/frame_link\\.h, that is ${up}")
case(${unity}.o ${WORK_DIR}/elsewhere/frame.h "${services_unit}[^\n]*/elsewhere/frame\\.h, that is ${up}")
case(${unity}.o ${fixture}/src/widgets/form_frame.h "${services_unit}[^\n]*${up}")
# A header of another suffix, a file generated from a widgets template, a
# widgets moc file and another of the widgets target's own build files.
case(${unity}.o ../src/widgets/frame.hpp "${services_unit}[^\n]*src/widgets/frame\\.hpp \\(widgets\\)")
case(${unity}.o generated/frame_settings.h "${services_unit}generated/frame_settings\\.h[^\n]* \\(widgets\\)")
case(${unity}.o kestro_widgets_autogen/include/form_frame.moc "${services_unit}kestro_widgets_autogen/[^\n]*\\(widgets\\)")
case(CMakeFiles/kestro_services.dir/qrc_assets.cpp.o CMakeFiles/kestro_widgets.dir/cmake_pch.hxx
     "qrc_assets\\.cpp\\.o \\(services\\) read CMakeFiles/kestro_widgets\\.dir/cmake_pch\\.hxx[^\n]*\\(widgets\\)")
# A test's file is above every layer; a build file of no known origin is of none.
case(${widgets_objects} ../tests/support/helper.h "unity_0\\.cxx\\.o \\(widgets\\) read [^\n]*tests/support/helper\\.h \\(above every layer\\)")
case(${unity}.o stray/copy.h "${services_unit}stray/copy\\.h[^\n]*, a generated file of no layer")
# A generated header is judged by where the configure wrote it and what it
# holds, not by its name.
case(${unity}.o copied/build_settings.h "${services_unit}copied/build_settings\\.h, a generated file of no layer")
case(${unity}.o include/services/services/plain.h
     "${services_unit}include/services/services/plain\\.h, a generated file of no layer")
case(${unity}.o generated/forged_settings.h
     "${services_unit}generated/forged_settings\\.h \\(not what src/services/forged_settings\\.h\\.in makes\\), a generated file of no layer")
# Back up the save road: in its own layer, yet refused.
case(${posting} include/services/services/bill_payments.h "src/services/posting\\.cpp read [^\n]*src/services/bill_payments\\.h")
case(${posting} ../src/services/sale_service.h "src/services/posting\\.cpp read [^\n]*src/services/sale_service\\.h")
case(${documents} include/services/services/posting.h "src/services/documents\\.cpp read [^\n]*src/services/posting\\.h")
case(CMakeFiles/kestro_services.dir/src/services/stock_moves.cpp.o ../src/services/documents.h
     "src/services/stock_moves\\.cpp read [^\n]*src/services/documents\\.h")
foreach(n RANGE 1 ${cases})
  listing(${build}/deps_${n}.txt "${case_${n}_reader}" "${case_${n}_extra}" "")
  expect("the check, ${case_${n}_reader} reading ${case_${n}_extra}," "${case_${n}_refusal}"
         ${run} -DDEPS_FILE=${build}/deps_${n}.txt -DWORK_DIR=${WORK_DIR}/case_${n})
endforeach()

# The layer asked for alone: a services object's upward read is not the
# widgets link's to report.
listing(${build}/deps_layer.txt ${unity}.o include/widgets/widgets/form_frame.h "")
expect("the check of widgets alone" "" ${run} -DDEPS_FILE=${build}/deps_layer.txt -DLAYER=widgets
       -DWORK_DIR=${WORK_DIR}/layer)
expect("the check of services alone" "${services_unit}include/widgets" ${run} -DDEPS_FILE=${build}/deps_layer.txt
       -DLAYER=services -DWORK_DIR=${WORK_DIR}/layer)

# An object the log holds nothing of is not taken as sound; nor is a save
# road source compiled inside a unity unit.
listing(${build}/deps_missing.txt none "" ${widgets_objects})
expect("the check without a record of ${widgets_objects}" "unity_0\\.cxx\\.o: the dependency log holds nothing of it"
       ${run} -DDEPS_FILE=${build}/deps_missing.txt -DWORK_DIR=${WORK_DIR}/missing)
file(WRITE ${build}/objects_unity.cmake "include(${build}/objects.cmake)\n"
                                        "list(REMOVE_ITEM OBJECTS_kestro_services ${documents})\n")
listing(${build}/deps_unity.txt none "" ${documents})
expect("the check with documents.cpp in a unit" "src/services/documents\\.cpp has no object of its own"
       -DSOURCE_DIR=${fixture}/src -DBINARY_DIR=${build} -DOBJECTS=${build}/objects_unity.cmake
       -DDEPS_FILE=${build}/deps_unity.txt -DWORK_DIR=${WORK_DIR}/unity)

# A real Ninja build whose services sources reach a widgets header by roads
# no include root stops: a `#` line split before its name by a comment, a
# `%:` split by a backslash, a `..` path beside the file, a file link, a
# `.hpp` header that climbs, a header generated from a widgets template, and
# a copy of a widgets header named as the services template's output, in a
# folder of its own. The check, run on the build's own log, names each
# object. A services source that declares a widgets function by hand and
# calls it reads nothing of widgets: its library, linked with the layer
# libraries' options, fails to link, while a sound one links. Declared weak,
# the call links: the check reads the libraries' symbols and names it.
set(tiny ${WORK_DIR}/tiny)
file(WRITE ${tiny}/src/widgets/form_frame.h "#pragma once\ninline int frame() { return 1; }\n")
file(WRITE ${tiny}/src/widgets/frame.hpp "#pragma once\ninline int framed() { return 2; }\n")
file(WRITE ${tiny}/src/widgets/frame_settings.h.in "#pragma once\n#define FRAME_WIDTH @FRAME_WIDTH@\n")
file(WRITE ${tiny}/src/widgets/drawn.cpp "int drawnFrame() { return 7; }\n")
file(WRITE ${tiny}/src/services/build_settings.h.in "#pragma once\n#define SCHEMA_VERSION @SCHEMA_VERSION@\n")
file(WRITE ${tiny}/src/services/split.cpp
     "# /* the frame\n   from above */ include \"../widgets/form_frame.h\"\nint split() { return frame(); }\n")
file(WRITE ${tiny}/src/services/digraph.cpp "%\\\n:include \"../widgets/form_frame.h\"\nint digraph() { return frame(); }\n")
file(WRITE ${tiny}/src/services/climb.cpp "#include \"../widgets/form_frame.h\"\nint climb() { return frame(); }\n")
file(WRITE ${tiny}/src/services/link.cpp "#include \"frame_link.h\"\nint linked() { return frame(); }\n")
file(WRITE ${tiny}/src/services/frame.hpp "#pragma once\n#include \"../widgets/frame.hpp\"\n")
file(WRITE ${tiny}/src/services/suffix.cpp "#include \"frame.hpp\"\nint suffix() { return framed(); }\n")
file(WRITE ${tiny}/src/services/generated.cpp "#include \"frame_settings.h\"\nint generated() { return FRAME_WIDTH; }\n")
file(WRITE ${tiny}/src/services/money.cpp "#include \"build_settings.h\"\nint money() { return SCHEMA_VERSION; }\n")
file(WRITE ${tiny}/src/services/documents.cpp "int documents() { return 4; }\n")
file(WRITE ${tiny}/src/services/stock_moves.cpp "int stockMoves() { return 5; }\n")
file(WRITE ${tiny}/src/services/posting.cpp "int posting() { return 6; }\n")
file(WRITE ${tiny}/src/services/hand.cpp "int drawnFrame(); // the widgets function, declared here\nint hand() { return drawnFrame(); }\n")
file(WRITE ${tiny}/src/services/weak.cpp
     "__attribute__((weak)) int drawnFrame(); // the widgets function, declared weak\nint weak() { return drawnFrame ? drawnFrame() : 0; }\n")
file(WRITE ${tiny}/src/services/sound.cpp "#include <string>\nint sound(int n) { return int(std::to_string(n).size()); }\n")
file(WRITE ${tiny}/src/services/renamed/renamed.cpp "#include \"build_settings.h\"\nint renamed() { return frame(); }\n")
file(CREATE_LINK ../widgets/form_frame.h ${tiny}/src/services/frame_link.h SYMBOLIC)
file(WRITE ${tiny}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(tiny CXX)
set(FRAME_WIDTH 4)
set(SCHEMA_VERSION 12)
configure_file(src/widgets/frame_settings.h.in generated/frame_settings.h @ONLY)
configure_file(src/services/build_settings.h.in generated/build_settings.h @ONLY)
configure_file(src/widgets/form_frame.h copied/build_settings.h COPYONLY)
file(GLOB sources src/services/*.cpp)
add_library(kestro_services OBJECT ${sources})
target_include_directories(kestro_services PRIVATE ${CMAKE_BINARY_DIR}/generated)
# A source of the services layer that finds the copy by the generated name.
add_library(kestro_services_renamed OBJECT src/services/renamed/renamed.cpp)
target_include_directories(kestro_services_renamed PRIVATE ${CMAKE_BINARY_DIR}/copied)
add_library(kestro_widgets SHARED src/widgets/drawn.cpp)
add_library(kestro_sound SHARED src/services/sound.cpp)
add_library(kestro_hand SHARED EXCLUDE_FROM_ALL src/services/hand.cpp)
add_library(kestro_weak SHARED src/services/weak.cpp)
foreach(target kestro_sound kestro_hand kestro_weak)
  target_link_options(${target} PRIVATE ${LAYER_LINK_OPTIONS})
endforeach()
file(GENERATE OUTPUT objects.cmake CONTENT "set(LAYER_TARGETS kestro_services=services kestro_services_renamed=services)
set(GENERATED_HEADERS generated/frame_settings.h=widgets/frame_settings.h.in generated/build_settings.h=services/build_settings.h.in)
set(OBJECTS_kestro_services \"$<TARGET_OBJECTS:kestro_services>\")
set(OBJECTS_kestro_services_renamed \"$<TARGET_OBJECTS:kestro_services_renamed>\")
list(APPEND LAYER_TARGETS kestro_sound=services kestro_weak=services kestro_widgets=widgets)
foreach(target kestro_sound kestro_weak kestro_widgets)
  set(OBJECTS_\${target} \"\")
endforeach()
set(LIBRARY_kestro_sound \"$<TARGET_FILE:kestro_sound>\")
set(LIBRARY_kestro_weak \"$<TARGET_FILE:kestro_weak>\")
set(LIBRARY_kestro_widgets \"$<TARGET_FILE:kestro_widgets>\")
")
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -S ${tiny} -B ${tiny}/build -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
                        -DCMAKE_CXX_COMPILER=${CXX} "-DLAYER_LINK_OPTIONS=${LAYER_LINK_OPTIONS}"
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(code EQUAL 0)
  execute_process(COMMAND ${NINJA} -C ${tiny}/build RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
if(NOT code EQUAL 0)
  string(APPEND failures "the small build fails:\n${output}\n")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tiny}/src -DBINARY_DIR=${tiny}/build
                          -DOBJECTS=${tiny}/build/objects.cmake -DNINJA=${NINJA} -DNM=${NM}
                          -DWORK_DIR=${WORK_DIR}/tiny_check
                          -P ${check} RESULT_VARIABLE code ERROR_VARIABLE output)
  foreach(source split digraph climb link suffix generated)
    if(code EQUAL 0 OR NOT output MATCHES "kestro_services\\.dir/src/services/${source}\\.cpp\\.o \\(services\\) read [^\n]*\\(widgets\\)")
      string(APPEND failures "the check over the small build lets src/services/${source}.cpp through:\n${output}\n")
    endif()
  endforeach()
  if(code EQUAL 0 OR NOT output MATCHES "renamed\\.cpp\\.o \\(services\\) read copied/build_settings\\.h, a generated file of no layer")
    string(APPEND failures "the check over the small build lets src/services/renamed/renamed.cpp through:\n${output}\n")
  endif()
  if(output MATCHES "(money|documents|stock_moves|posting|hand|sound)\\.cpp\\.o \\(services\\) read")
    string(APPEND failures "the check over the small build refuses a sound source:\n${output}\n")
  endif()
  if(NOT output MATCHES "libkestro_weak\\.so \\(services\\) leaves drawnFrame[^\n]* weak and undefined; libkestro_widgets\\.so \\(widgets\\) defines it")
    string(APPEND failures "the check over the small build lets a weak call up from src/services/weak.cpp through:\n${output}\n")
  endif()
  if(output MATCHES "libkestro_sound\\.so \\(services\\) leaves")
    string(APPEND failures "the check over the small build refuses a sound library's symbols:\n${output}\n")
  endif()
  execute_process(COMMAND ${NINJA} -C ${tiny}/build kestro_hand RESULT_VARIABLE code OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(code EQUAL 0 OR NOT output MATCHES "undefined[^\n]*drawnFrame")
    string(APPEND failures "the services library links a widgets function declared by hand "
                           "(link options: \"${LAYER_LINK_OPTIONS}\"):\n${output}\n")
  endif()
endif()

# The compiler refuses what the services library cannot see by a layer's
# path, though the header exists; the library's own headers still compile.
set(flags -std=c++20 -fPIC -fsyntax-only)
list(REMOVE_DUPLICATES SERVICES_INCLUDES)
foreach(dir ${SERVICES_INCLUDES})
  if(NOT dir MATCHES "^/usr/include/?$") # the compiler's own: naming it again breaks its C++ headers
    list(APPEND flags -I${dir})
  endif()
endforeach()
set(probe 0)
foreach(spelling "<widgets/form_frame.h>" "\"widgets/form_frame.h\"" "\"services/../widgets/form_frame.h\""
                 "\"services/api_constants.h\"")
  math(EXPR probe "${probe} + 1")
  file(WRITE ${WORK_DIR}/probe_${probe}.cpp "#include ${spelling}\n")
  execute_process(COMMAND ${CXX} ${flags} ${WORK_DIR}/probe_${probe}.cpp
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE output)
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${spelling}")
  if(header STREQUAL "services/api_constants.h" AND NOT code EQUAL 0)
    string(APPEND failures "the services library cannot include ${spelling}:\n${output}\n")
  elseif(NOT header STREQUAL "services/api_constants.h" AND (code EQUAL 0 OR NOT output MATCHES "No such file"))
    string(APPEND failures "the services library reaches ${spelling}:\n${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
