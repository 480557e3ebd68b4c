# Runs helpbuild on a copy of the documentation in a fresh working folder.
#   HELPBUILD  the helpbuild program
#   DOC        the documentation file
#   WORK       the working folder (emptied first)
#   DEST       optional: the folder that receives the finished rvkhelp/
#   STAMP      optional: a file touched after success
# Without the documentation the script reports that and succeeds; a run of
# helpbuild that fails (a limit exhausted, a file error) fails the script.
if(NOT EXISTS "${DOC}")
  message("SKIPPED: ${DOC} does not exist; no help files built")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/rvkhelp")
configure_file("${DOC}" "${WORK}/ravek.doc" COPYONLY)

execute_process(
  COMMAND "${HELPBUILD}"
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE /dev/null
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "helpbuild failed on ${DOC} (exit ${result})")
endif()

if(DEST)
  file(REMOVE_RECURSE "${DEST}/rvkhelp")
  file(COPY "${WORK}/rvkhelp" DESTINATION "${DEST}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
