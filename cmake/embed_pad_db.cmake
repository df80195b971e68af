# Turns the vendored controller database into a source file at build time: its Windows rows
# (without the platform field, which every one of them would repeat) and the controller kinds
# by vendor and product ID (without the comments and the name column), as two char arrays.
#
# cmake -DROWS=<gamecontrollerdb.txt> -DKINDS=<controller_types.txt> -DOUT=<file.cpp> -P embed_pad_db.cmake

file(STRINGS "${ROWS}" row_lines REGEX "platform:Windows,")
file(STRINGS "${KINDS}" kind_lines REGEX "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F] ")

function(escape_line line out)
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

set(body "// Generated from third_party/ by cmake/embed_pad_db.cmake: do not edit.\n")
string(APPEND body "#include \"input/pad_db.h\"\n\nconst char pad_builtin_rows[] =\n")
set(rows_size 0)
foreach(line IN LISTS row_lines)
    string(REPLACE "platform:Windows," "" line "${line}")
    escape_line("${line}" line)
    string(APPEND body "    \"${line}\\n\"\n")
endforeach()
string(APPEND body "    \"\";\nconst size_t pad_builtin_rows_size = sizeof(pad_builtin_rows) - 1;\n\n")
string(APPEND body "const char pad_builtin_kinds[] =\n")
foreach(line IN LISTS kind_lines)
    # "vid pid Type [name]": the name is the table's own and not needed.
    string(REGEX MATCH "^[0-9a-fA-F]+ [0-9a-fA-F]+ [A-Za-z0-9]+" kept "${line}")
    string(APPEND body "    \"${kept}\\n\"\n")
endforeach()
string(APPEND body "    \"\";\nconst size_t pad_builtin_kinds_size = sizeof(pad_builtin_kinds) - 1;\n")
file(WRITE "${OUT}.tmp" "${body}")
# Only a changed table makes its users build again.
configure_file("${OUT}.tmp" "${OUT}" COPYONLY)
file(REMOVE "${OUT}.tmp")
