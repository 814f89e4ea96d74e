# Lists every include in CORE_DIR that goes from a trade to one above it. The floors, lowest first;
# the trades of one floor may know each other. errors.h, at the root, is below them all.
set(floors
    "system"
    "models"
    "config"
    "storage reporting"
    "data"
    "history shop alert"
    "intake"
    "receipt"
    "printing"
    "flow")

set(level 0)
foreach(floor IN LISTS floors)
    string(REPLACE " " ";" trades "${floor}")
    foreach(trade IN LISTS trades)
        set(floor_of_${trade} ${level})
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${CORE_DIR} "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(found "")
foreach(file IN LISTS files)
    if(NOT file MATCHES "^([a-z_]+)/")
        continue()
    endif()
    set(trade ${CMAKE_MATCH_1})
    if(NOT DEFINED floor_of_${trade})
        list(APPEND found "${file}: the trade \"${trade}\" has no floor; add it to includes_downward.cmake")
        continue()
    endif()
    file(STRINGS ${CORE_DIR}/${file} lines REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^#include \"([a-z_]+)/" ignored "${line}")
        set(included ${CMAKE_MATCH_1})
        if(NOT DEFINED floor_of_${included})
            continue()
        endif()
        if(floor_of_${included} GREATER floor_of_${trade})
            list(APPEND found "${file}: ${line} (${trade} is below ${included})")
        endif()
    endforeach()
endforeach()

if(found)
    list(JOIN found "\n" report)
    message(FATAL_ERROR "Includes that climb from a lower trade to a higher one:\n${report}")
endif()
