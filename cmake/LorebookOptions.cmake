# One place for the language standard, the warnings and the strict Qt defines. Every target of
# the project links lorebook_options privately.
add_library(lorebook_options INTERFACE)
target_compile_features(lorebook_options INTERFACE cxx_std_20)
target_compile_options(lorebook_options INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${LOREBOOK_WARNINGS_AS_ERRORS}>:-Werror>)
target_compile_definitions(lorebook_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS)
if(LOREBOOK_SANITIZE)
    target_compile_options(lorebook_options INTERFACE -fsanitize=address,undefined
                                                      -fno-omit-frame-pointer)
    target_link_options(lorebook_options INTERFACE -fsanitize=address,undefined)
endif()
