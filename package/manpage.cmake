# cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=lumpet-render.1 -P manpage.cmake
# Writes OUTPUT and OUTPUT.gz from the program's --help and --version.
execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --output=${OUTPUT}
            "--name=runs a VST 2.4 effect over audio files, as a host does" ${PROGRAM}
    COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT} page)
# help2man makes a section only of the headings it knows; the exit statuses
# come out as a subsection of the options.
string(REPLACE ".SS \"Exit status:\"" ".SH \"EXIT STATUS\"" page "${page}")
foreach(section "SYNOPSIS" "OPTIONS" "\"EXIT STATUS\"" "EXAMPLES")
    string(FIND "${page}" "\n.SH ${section}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${OUTPUT}: no ${section} section; has the layout of --help changed?")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND gzip -9nkf ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
