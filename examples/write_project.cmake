# Writes a ".C64LINK" project: one full path per line, every line ended by
# CR LF. Run as: cmake -DPROJECT=<file> -DFILES=<path>|<path>|... -P write_project.cmake
string(REPLACE "|" ";" files "${FILES}")
set(text "")
foreach(f ${files})
  string(APPEND text "${f}\r\n")
endforeach()
file(WRITE "${PROJECT}" "${text}")
