# SPDX-License-Identifier: GPL-3.0-or-later
# The private print server of the tests (print_server.sh), run as the CTest fixture "cups".
# Include this file from any test directory, then call tamrel_use_print_server() for the tests that
# print; the fixture itself is added once, by tests/print.

set(TAMREL_PRINT_SERVER_DIR ${PROJECT_BINARY_DIR}/tests/print/cups)
# Where no server ever runs: tests pointed here see no printer at all.
set(TAMREL_NO_PRINT_SERVER_DIR ${PROJECT_BINARY_DIR}/tests/print/no-cups)

# tamrel_use_print_server(TARGET <target> [TESTS <test>...] [NO_PRINTER])
# Compiles the server's directory into <target> (read by tests/support/print_server.h) and makes each
# test need the running server. With NO_PRINTER the tests instead run without any printer.
function(tamrel_use_print_server)
    cmake_parse_arguments(PARSE_ARGV 0 arg "NO_PRINTER" "TARGET" "TESTS")
    if(arg_TARGET)
        target_compile_definitions(${arg_TARGET} PRIVATE
            TAMREL_PRINT_SERVER_DIR="${TAMREL_PRINT_SERVER_DIR}")
        target_include_directories(${arg_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    endif()
    foreach(test IN LISTS arg_TESTS)
        if(arg_NO_PRINTER)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                TAMREL_PRINT_SERVER_DIR=${TAMREL_NO_PRINT_SERVER_DIR})
        else()
            set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED cups)
            set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK cups)
        endif()
    endforeach()
endfunction()
