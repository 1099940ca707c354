# Writes what the program must hold for the modules it loads: LIST, the
# dynamic list of the program's own symbols the MODULES call (their
# undefined symbols in the tovirel namespace, mangled "7tovirel"), which
# the program exports, and no others, so that the modules run on the
# program's one copy of the core and its state; and REQUIRED, the linker's
# --require-defined for each, so that the program links in what only a
# module calls and its link fails when a module calls what it lacks. Each
# file is rewritten only when it changes, so the program is linked again
# only then. Run as:
# cmake -DNM=nm "-DMODULES=tovirel-page.so;tovirel-window.so" -DLIST=imports.list
#       -DREQUIRED=imports.required -P module_imports.cmake
cmake_minimum_required(VERSION 3.21)
set(symbols)
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D --undefined-only ${module} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${module}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *[Uw] +([^ @]*7tovirel[^ @]*)")
      list(APPEND symbols ${CMAKE_MATCH_1})
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${module} calls nothing of the program's: not the module expected")
  endif()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
set(list "{\n")
set(required "")
foreach(symbol IN LISTS symbols)
  string(APPEND list "  ${symbol};\n")
  string(APPEND required "--require-defined=${symbol}\n")
endforeach()
string(APPEND list "};\n")
foreach(kind list required)
  string(TOUPPER ${kind} file)
  file(WRITE ${${file}}.new "${${kind}}")
  file(COPY_FILE ${${file}}.new ${${file}} ONLY_IF_DIFFERENT)
  file(REMOVE ${${file}}.new)
endforeach()
