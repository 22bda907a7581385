# The layer check: every quoted include of a layer's source or header names a header of its own
# layer or of one below it. Run as `cmake -DROOT=<source tree> -P check_layers.cmake`; a file that
# reaches up fails with one line per include, naming both.
#
# Layers from the bottom; each folder may include the folders listed with it.
set(allowed_engine_core "engine/core/")
set(allowed_engine_backend "engine/core/;engine/backend/")
set(allowed_board_rules "board/rules/")
set(allowed_platform "engine/core/;platform/")
# The board and its animation know each other's records; neither knows the screens.
set(allowed_board "engine/core/;platform/;board/;animation/")
set(allowed_animation "engine/core/;platform/;board/;animation/")
set(allowed_screens "engine/core/;platform/;board/;animation/;screens/")
set(allowed_app "engine/core/;engine/backend/;platform/;board/;animation/;screens/;app/")
# Each folder's own files, not its subfolders': board/rules/ is checked as itself, not as board/.
set(folders engine/core engine/backend board/rules platform board animation screens app)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake needs -DROOT=<source tree>")
endif()
set(problems "")
foreach(folder ${folders})
  string(REPLACE "/" "_" name "${folder}")
  set(allowed "${allowed_${name}}")
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      # A header next to the file (no folder part) is its own layer's.
      if(NOT header MATCHES "/")
        continue()
      endif()
      set(ok FALSE)
      foreach(prefix ${allowed})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND problems "${file} includes ${header}, above its layer\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "upward includes:\n${problems}")
endif()
