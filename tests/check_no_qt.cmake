# Fails when a file of DIR includes a Qt header or names a Qt library.
file(GLOB_RECURSE files "${DIR}/*")
foreach(f IN LISTS files)
  file(STRINGS "${f}" hits REGEX "#[ \t]*include[ \t]*[<\"]Q|Qt5::|find_package\\(Qt")
  if(hits)
    message(FATAL_ERROR "${f} uses Qt: ${hits}")
  endif()
endforeach()
message(STATUS "no Qt in ${DIR}")
