# Fails when an object of a layer library was compiled from a file of a
# higher layer: it reads what the compiler read (Ninja's dependency log), not
# how an include is spelled, so a path with "..", a link, a macro or a split
# line is judged by the file it reached.
#   cmake -DSOURCE_DIR=<repo>/src -DBINARY_DIR=<build folder> -DOBJECTS=<objects file>
#         -DWORK_DIR=<scratch folder> (-DNINJA=<ninja> | -DDEPS_FILE=<listing>) [-DLAYER=<layer>]
#         [-DNM=<nm>] -P check_layers.cmake
# OBJECTS is a CMake file that sets LAYER_TARGETS (target=layer pairs), for
# each target OBJECTS_<target>: its objects and, for a shared library,
# LIBRARY_<target>: its file (read with NM), and GENERATED_HEADERS: the files
# the configure makes from a template (output=template pairs, the output
# relative to the build folder, the template to SOURCE_DIR). The listing is what
# `ninja -t deps` prints; without DEPS_FILE it is read from the build's log.
# LAYER limits the check to that layer's objects.
# The layers, lowest first; each may read its own files and those below it.
set(LAYERS services platform ui widgets views app)
list(LENGTH LAYERS above_all)

foreach(var SOURCE_DIR BINARY_DIR OBJECTS WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "check_layers: pass -D${var}=...")
  endif()
endforeach()
include(${OBJECTS})
get_filename_component(PROJECT_DIR ${SOURCE_DIR} DIRECTORY)
file(REAL_PATH ${SOURCE_DIR} SOURCE_DIR)
file(REAL_PATH ${BINARY_DIR} BINARY_DIR)
file(REAL_PATH ${PROJECT_DIR} PROJECT_DIR)

# The objects to judge, each with its layer's rank.
set(judged "")
foreach(pair ${LAYER_TARGETS})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 layer)
  list(FIND LAYERS ${layer} rank)
  set(rank_of_${target} ${rank})
  set(layer_of_${target} ${layer})
  if(LAYER AND NOT layer STREQUAL LAYER)
    continue()
  endif()
  foreach(object ${OBJECTS_${target}})
    cmake_path(ABSOLUTE_PATH object BASE_DIRECTORY ${BINARY_DIR} NORMALIZE)
    cmake_path(RELATIVE_PATH object BASE_DIRECTORY ${BINARY_DIR})
    set(object_rank_${object} ${rank})
    list(APPEND judged ${object})
  endforeach()
endforeach()

# A generated file takes the layer of its template (build_settings.h is made
# from services/build_settings.h.in), but only at the path the configure
# writes it to and only while it is what the template makes: the template's
# text with each @VAR@ or ${VAR} standing for one line's text. A file of the
# same name elsewhere, or other text at that path, is a generated file of no
# layer.
function(template_pattern template out)
  file(READ ${template} text)
  string(REGEX REPLACE "([][\\^$.|?*+(){}])" "\\\\\\1" text "${text}")
  string(REGEX REPLACE "@[A-Za-z0-9_]+@" "[^\n]*" text "${text}")
  string(REGEX REPLACE "\\\\\\$\\\\\\{[A-Za-z0-9_]+\\\\\\}" "[^\n]*" text "${text}")
  set(${out} "^${text}$" PARENT_SCOPE)
endfunction()
foreach(pair ${GENERATED_HEADERS})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 output)
  list(GET pair 1 template)
  string(REGEX MATCH "^[^/]+" top ${template})
  list(FIND LAYERS ${top} rank)
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY ${BINARY_DIR} NORMALIZE)
  cmake_path(RELATIVE_PATH output BASE_DIRECTORY ${BINARY_DIR})
  if(rank GREATER -1 AND EXISTS ${SOURCE_DIR}/${template} AND EXISTS ${BINARY_DIR}/${output})
    template_pattern(${SOURCE_DIR}/${template} pattern)
    file(READ ${BINARY_DIR}/${output} made)
    if(made MATCHES "${pattern}")
      set(generated_rank_${output} ${rank})
    else()
      set(generated_other_${output} "src/${template}")
    endif()
  endif()
endforeach()

# The layer of a file the compiler read, by the file it resolves to (a link
# counts as what it points at): its rank in LAYERS, `above_all` for the rest
# of the project (src/main.cpp, tests, tools), -1 for files outside it (the
# system's and Qt's headers), "unplaced" for a build file of no known origin.
# `where` names it for the report.
macro(place path)
  set(where "${path}")
  if(IS_ABSOLUTE "${path}")
    set(real "${path}")
  else()
    set(real "${BINARY_DIR}/${path}")
  endif()
  file(REAL_PATH "${real}" real)
  set(rank -1)
  cmake_path(IS_PREFIX BINARY_DIR "${real}" NORMALIZE in_build)
  cmake_path(IS_PREFIX SOURCE_DIR "${real}" NORMALIZE in_source)
  cmake_path(IS_PREFIX PROJECT_DIR "${real}" NORMALIZE in_project)
  if(in_build)
    cmake_path(RELATIVE_PATH real BASE_DIRECTORY ${BINARY_DIR} OUTPUT_VARIABLE where)
    # A target's own files (unity units, moc output) are of its layer.
    set(owner "")
    if(where MATCHES "^CMakeFiles/([^/]+)\\.dir/")
      set(owner ${CMAKE_MATCH_1})
    elseif(where MATCHES "^([^/]+)_autogen/")
      set(owner ${CMAKE_MATCH_1})
    endif()
    # The include roots hold links only, judged above by what they point at.
    if(DEFINED rank_of_${owner})
      set(rank ${rank_of_${owner}})
    elseif(owner)
      set(rank ${above_all})
    elseif(DEFINED generated_rank_${where})
      set(rank ${generated_rank_${where}})
    else()
      set(rank unplaced)
      if(DEFINED generated_other_${where})
        set(where "${where} (not what ${generated_other_${where}} makes)")
      endif()
    endif()
  elseif(in_source)
    cmake_path(RELATIVE_PATH real BASE_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE rel)
    set(where "src/${rel}")
    string(REGEX MATCH "^[^/]+" top "${rel}")
    list(FIND LAYERS "${top}" rank)
    if(rank EQUAL -1)
      set(rank ${above_all})
    endif()
  elseif(in_project)
    cmake_path(RELATIVE_PATH real BASE_DIRECTORY ${PROJECT_DIR} OUTPUT_VARIABLE rel)
    set(where "${rel}")
    set(rank ${above_all})
  endif()
  # The path as the compiler named it, and the file it is, when a link or a
  # ".." makes them differ.
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${BINARY_DIR} NORMALIZE OUTPUT_VARIABLE named)
  if(NOT rank EQUAL -1 AND NOT named STREQUAL real)
    set(where "${path}, that is ${where}")
  endif()
  set(rank_${path} ${rank})
  set(where_${path} "${where}")
endmacro()

function(layer_name rank out)
  if(rank EQUAL above_all)
    set(${out} "above every layer" PARENT_SCOPE)
  else()
    list(GET LAYERS ${rank} name)
    set(${out} "${name}" PARENT_SCOPE)
  endif()
endfunction()

# The save road inside services runs one way: the documents and the stock
# moves know nothing of the books, the books nothing of the bill payments or
# the document services that stand on them. Each of these sources compiles to
# an object of its own (outside the unity units), so its reads are its own.
set(road_sources services/documents.cpp services/stock_moves.cpp services/posting.cpp)
set(road_above_services/documents.cpp "services/(posting|bill_payments|[a-z_]+_service)\\.[a-z]+")
set(road_above_services/stock_moves.cpp "services/(documents|posting|bill_payments|[a-z_]+_service)\\.[a-z]+")
set(road_above_services/posting.cpp "services/(bill_payments|[a-z_]+_service)\\.[a-z]+")
set(road_problems "")
if(NOT LAYER OR LAYER STREQUAL "services")
  foreach(source ${road_sources})
    set(found "")
    foreach(object ${judged})
      if(object MATCHES "/src/${source}\\.o$")
        set(found ${object})
      endif()
    endforeach()
    if(found)
      set(road_${found} ${source})
    else()
      string(APPEND road_problems "  src/${source} has no object of its own (keep it out of the unity units)\n")
    endif()
  endforeach()
endif()

# What the compiler read: Ninja's log, read from a copy, as the build that
# runs this check is still writing the log.
if(NOT DEPS_FILE)
  if(NOT NINJA)
    message(FATAL_ERROR "check_layers: pass -DNINJA=<ninja> or -DDEPS_FILE=<listing>")
  endif()
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  if(NOT EXISTS ${BINARY_DIR}/.ninja_deps)
    message(FATAL_ERROR "check_layers: ${BINARY_DIR} has no Ninja dependency log: build it with Ninja first")
  endif()
  file(COPY_FILE ${BINARY_DIR}/.ninja_deps ${WORK_DIR}/.ninja_deps)
  # Ninja lists the records of the objects its manifest builds with a
  # dependency file: the judged ones.
  set(manifest "rule compile\n  command = false\n  deps = gcc\n  depfile = $out.d\n")
  foreach(object ${judged})
    string(REPLACE "$" "$$" object "${object}")
    string(REGEX REPLACE "([ :])" "$\\1" object "${object}")
    string(APPEND manifest "build ${object}: compile\n")
  endforeach()
  file(WRITE ${WORK_DIR}/build.ninja "${manifest}")
  set(DEPS_FILE ${WORK_DIR}/deps.txt)
  execute_process(COMMAND ${NINJA} -C ${WORK_DIR} -t deps OUTPUT_FILE ${DEPS_FILE}
                  RESULT_VARIABLE code ERROR_VARIABLE error)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "check_layers: ${NINJA} -t deps failed: ${error}")
  endif()
endif()

# Objects are listed at the line start, what each read indented below it.
# Headers under /usr are the system's and Qt's: skipped unread (unless the
# project lives there).
set(read_lines "^([^ ]|    ([^/]|/([^u]|u([^s]|s([^r]|r[^/])))))")
if(PROJECT_DIR MATCHES "^/usr/" OR BINARY_DIR MATCHES "^/usr/")
  set(read_lines "^.")
endif()
file(STRINGS ${DEPS_FILE} lines REGEX "${read_lines}")
set(problems "")
set(object "")
foreach(line ${lines})
  if(line MATCHES "^    (.+)$")
    if(object STREQUAL "")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    if(NOT DEFINED rank_${path})
      place("${path}")
    endif()
    if(first)
      set(first FALSE)
      if(rank_${path} STREQUAL "unplaced")
        continue() # the object's own source: a generated one (resources)
      endif()
    endif()
    if(rank_${path} STREQUAL "unplaced")
      string(APPEND problems "  ${object} (${own}) read ${where_${path}}, a generated file of no layer\n")
    elseif(rank_${path} GREATER object_rank_${object})
      layer_name(${rank_${path}} theirs)
      string(APPEND problems "  ${object} (${own}) read ${where_${path}} (${theirs})\n")
    endif()
    if(DEFINED road_${object} AND where_${path} MATCHES "src/${road_above_${road_${object}}}$")
      string(APPEND road_problems "  src/${road_${object}} read ${where_${path}}\n")
    endif()
  elseif(line MATCHES "^([^ ].*): #deps [0-9]+")
    set(object "${CMAKE_MATCH_1}")
    if(NOT DEFINED object_rank_${object})
      set(object "")
      continue()
    endif()
    set(read_${object} TRUE)
    set(first TRUE)
    layer_name(${object_rank_${object}} own)
  endif()
endforeach()

foreach(object ${judged})
  if(NOT read_${object})
    string(APPEND problems "  ${object}: the dependency log holds nothing of it (built by Ninja?)\n")
  endif()
endforeach()

# A call upward declared weak (`__attribute__((weak))`) links under -z defs:
# the library is left with a weak undefined symbol, found at load time if a
# higher layer's library is loaded. The libraries' dynamic symbols tell: a
# weak undefined symbol of one layer's library that a higher layer's library
# defines fails. At the link of a layer its library is judged against those
# above it that exist, and those below it against it, so a fresh build, which
# links the higher layers last, still meets every pair.
set(libraries "")
foreach(pair ${LAYER_TARGETS})
  string(REGEX REPLACE "=.*" "" target "${pair}")
  if(DEFINED LIBRARY_${target} AND EXISTS "${LIBRARY_${target}}")
    list(APPEND libraries ${target})
  endif()
endforeach()
if(libraries AND NOT NM)
  message(FATAL_ERROR "check_layers: pass -DNM=<nm> to read the layer libraries' symbols")
endif()
function(read_symbols target which out)
  execute_process(COMMAND ${NM} -D --${which}-only ${LIBRARY_${target}}
                  RESULT_VARIABLE code OUTPUT_VARIABLE listing ERROR_VARIABLE error)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "check_layers: ${NM} cannot read ${LIBRARY_${target}}: ${error}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()
get_filename_component(nm_dir "${NM}" DIRECTORY)
find_program(CXXFILT NAMES c++filt llvm-cxxfilt HINTS ${nm_dir})
set(weak_problems "")
foreach(lower ${libraries})
  foreach(higher ${libraries})
    if(NOT rank_of_${higher} GREATER rank_of_${lower}
       OR (LAYER AND NOT layer_of_${lower} STREQUAL LAYER AND NOT layer_of_${higher} STREQUAL LAYER))
      continue()
    endif()
    if(NOT DEFINED weak_of_${lower})
      read_symbols(${lower} undefined listing)
      string(REGEX MATCHALL " [wv] [^\n]+" weak "${listing}")
      list(TRANSFORM weak REPLACE "^ [wv] " "")
      # A versioned name is a system library's, and a name the implementation
      # reserves (but a C++ one, _Z...) the toolchain's own hook: no layer's.
      list(FILTER weak EXCLUDE REGEX "@|^(__|_[A-Y])")
      set(weak_of_${lower} "${weak}")
    endif()
    if("${weak_of_${lower}}" STREQUAL "")
      continue()
    endif()
    if(NOT DEFINED defined_by_${higher})
      # Lines of "address type name": a name is found as " name" ending its line.
      read_symbols(${higher} defined listing)
      set(defined_by_${higher} "${listing}")
    endif()
    foreach(symbol ${weak_of_${lower}})
      string(FIND "${defined_by_${higher}}" " ${symbol}\n" at)
      if(at EQUAL -1)
        continue()
      endif()
      set(shown ${symbol})
      if(CXXFILT)
        execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
      get_filename_component(lower_file ${LIBRARY_${lower}} NAME)
      get_filename_component(higher_file ${LIBRARY_${higher}} NAME)
      string(APPEND weak_problems "  ${lower_file} (${layer_of_${lower}}) leaves ${shown} weak and undefined;"
                                  " ${higher_file} (${layer_of_${higher}}) defines it\n")
    endforeach()
  endforeach()
endforeach()

set(report "")
if(problems)
  string(REPLACE ";" " < " order "${LAYERS}")
  string(APPEND report "Objects that read a file of a higher layer (${order}):\n${problems}"
                       "A layer uses only the ones below it: pass what it needs from above as a callback.\n")
endif()
if(weak_problems)
  string(APPEND report "Weak calls to a higher layer, which -z defs lets through:\n${weak_problems}"
                       "A layer uses only the ones below it: pass what it needs from above as a callback.\n")
endif()
if(road_problems)
  string(APPEND report "Reads against the save road (documents, stock_moves < posting < bill_payments, the document services):\n"
                       "${road_problems}")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
