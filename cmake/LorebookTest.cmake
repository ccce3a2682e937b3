# lorebook_add_test(NAME [CORE] SOURCES a.cpp b.cpp LIBS target...)
# Builds one QtTest executable and registers it with CTest. The executable sets up its own
# throw-away home, data and temporary folders before Qt starts (see tests/support/TestMain.h),
# so a test never touches the real home folder. CORE marks the test of a pure core: it links
# the support without widgets (tests/support/CoreTestMain.h).
function(lorebook_add_test name)
    cmake_parse_arguments(ARG "CORE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_CORE)
        set(support lorebook_testsupport_core)
    else()
        set(support lorebook_testsupport)
    endif()
    target_link_libraries(${name} PRIVATE lorebook_options ${support} Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LOREBOOK_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
