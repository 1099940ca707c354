# Writes the dynamic list of the program's own symbols a module it loads
# calls: the module's undefined symbols in the tovirel namespace (mangled
# "7tovirel"). The program exports those and no others, so the module runs
# on the program's one copy of the core and its state. LIST is rewritten
# only when it changes, so the program is linked again only then. Run as:
# cmake -DNM=nm -DMODULE=tovirel-page.so -DLIST=imports.list -P module_imports.cmake
cmake_minimum_required(VERSION 3.21)
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(list "{\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[Uw] +([^ @]*7tovirel[^ @]*)")
    string(APPEND list "  ${CMAKE_MATCH_1};\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
string(APPEND list "};\n")
if(count EQUAL 0)
  message(FATAL_ERROR "${MODULE} calls nothing of the program's: not the module expected")
endif()
file(WRITE ${LIST}.new "${list}")
file(COPY_FILE ${LIST}.new ${LIST} ONLY_IF_DIFFERENT)
file(REMOVE ${LIST}.new)
