# Shared build rules: warnings, subsystem libraries, test and bench programs.

set(TARNWICK_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# tarnwick_add_library(<name> LIBS <deps...>)
# Builds every .cpp below the calling folder into a static library named
# tarnwick_<name>; headers are included as "<folder>/<file>.h" from src/.
function(tarnwick_add_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE all_files CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(tarnwick_${name} STATIC ${all_files})
    target_include_directories(tarnwick_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(tarnwick_${name} PRIVATE ${TARNWICK_WARNINGS})
    target_link_libraries(tarnwick_${name} PUBLIC ${ARG_LIBS})
endfunction()

# tarnwick_add_tests(LIBS <deps...>)
# Every tst_<name>.cpp in the calling folder becomes its own Qt Test program
# and CTest test named <folder>.<name>. Shared test helpers live in tests/support.
function(tarnwick_add_tests)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(group ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(file ${tests})
        get_filename_component(base ${file} NAME_WE)
        string(REGEX REPLACE "^tst_" "" short ${base})
        set(target test_${group}_${short})
        add_executable(${target} ${file})
        target_compile_options(${target} PRIVATE ${TARNWICK_WARNINGS})
        target_link_libraries(${target} PRIVATE tarnwick_testsupport ${ARG_LIBS} Qt6::Test)
        # A test that drives the real app through the black-box harness links it.
        file(STRINGS ${file} drives_app REGEX "#include \"support/blackbox/")
        add_test(NAME ${group}.${short} COMMAND ${target})
        set_tests_properties(${group}.${short} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWICK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
            TIMEOUT 300)
        if(drives_app)
            target_link_libraries(${target} PRIVATE tarnwick_blackbox)
            # ctest -L blackbox runs these alone, ctest -LE blackbox all others.
            # They run the app through many screens: the sanitizer build on a
            # busy machine takes several times as long as the release build.
            # QtTest's own watchdog (5 min a function by default) gives way to
            # ctest's limit, a little before it, so a stuck run still prints its stacks.
            set_tests_properties(${group}.${short} PROPERTIES LABELS blackbox TIMEOUT 1200
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWICK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QTEST_FUNCTION_TIMEOUT=1140000")
        endif()
    endforeach()
endfunction()

# tarnwick_add_bench(<program> SOURCES <files...> LIBS <deps...>)
function(tarnwick_add_bench program)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${program} ${ARG_SOURCES})
    target_compile_options(${program} PRIVATE ${TARNWICK_WARNINGS})
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/bench/common)
    target_link_libraries(${program} PRIVATE ${ARG_LIBS})
endfunction()
