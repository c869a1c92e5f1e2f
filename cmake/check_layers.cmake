# Fails when a source under src/ includes a header of a higher layer.
#   cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
# The layers, lowest first; each may include its own and those below it.
# Any loop of includes that crosses layers has an include going up, so no
# such loop passes either.
set(LAYERS services platform ui widgets views app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<repo>/src")
endif()

# Every path under src/ that an include line of `src` may reach: beside the
# including file (where the quoted form looks first) and from the top of src/,
# each with ".." resolved, so "../widgets/x.h" and "services/../widgets/x.h"
# are judged as the widgets header they name (a path leaving src/ starts with
# ".." and names no layer). Both forms, <...> and "...".
function(reached_headers src line out_header out_paths)
  string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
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

set(include_line "^[ \t]*#[ \t]*include[ \t]*(\"[^\"]+\"|<[^>]+>)")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.in)
set(problems "")
foreach(src ${sources})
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

if(problems)
  string(REPLACE ";" " < " order "${LAYERS}")
  message(FATAL_ERROR "Includes against the layers (${order}) or the save road (documents, stock_moves < posting < bill_payments, services):\n${problems}"
                      "A layer uses only the ones below it: pass what it needs from above as a callback.")
endif()
