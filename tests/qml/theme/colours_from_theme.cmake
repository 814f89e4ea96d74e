# Lists every colour written in a QML file of QML_DIR other than Theme.qml: a "#rrggbb" text, a
# colour name, or a Qt.rgba/hsla/hsva/rgb call. "transparent" is no colour: it paints nothing.
set(names
    black white red green blue orange yellow purple pink brown cyan magenta lime navy teal olive
    maroon silver gold gray grey darkgray darkgrey lightgray lightgrey darkred darkgreen darkblue
    darkorange lightblue lightgreen lightyellow whitesmoke gainsboro)
list(JOIN names "|" name_pattern)
set(patterns
    "\"#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]+\""
    "\"(${name_pattern})\""
    "qt\\.(rgba|hsla|hsva|rgb)[ ]*\\(")

file(GLOB_RECURSE files "${QML_DIR}/*.qml")
set(found "")
foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    if(name STREQUAL "Theme.qml")
        continue()
    endif()
    file(STRINGS ${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        foreach(pattern IN LISTS patterns)
            string(TOLOWER "${line}" lowered)
            if(lowered MATCHES "${pattern}")
                file(RELATIVE_PATH shown ${QML_DIR} ${file})
                string(STRIP "${line}" line)
                list(APPEND found "${shown}:${number}: ${line}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

if(found)
    list(JOIN found "\n" report)
    message(FATAL_ERROR "Colours outside Theme.qml; name them in Theme.qml and use them from there:\n${report}")
endif()
