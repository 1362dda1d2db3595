# cmake -DSQL=<file> -DOUT=<db> -P makedb.cmake: a fresh database from SQL text.
file(REMOVE ${OUT})
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
execute_process(COMMAND sqlite3 ${OUT} ".read ${SQL}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "sqlite3 failed on ${SQL}")
endif()
