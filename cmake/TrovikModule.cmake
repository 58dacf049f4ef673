# trovik_module(<target> DIR <folder under src> DEPS <libraries>)
# Builds every .cpp directly inside src/<folder> into a static library.
function(trovik_module name)
    cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/src/${M_DIR}/*.cpp
        ${CMAKE_SOURCE_DIR}/src/${M_DIR}/*.h
        ${CMAKE_SOURCE_DIR}/src/${M_DIR}/*.qrc)
    list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
    set(has_cpp FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.cpp$")
            set(has_cpp TRUE)
        endif()
    endforeach()
    if(has_cpp)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${M_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${M_DEPS})
    endif()
endfunction()

# trovik_tests(<folder under tests> DEPS <libraries> [GUI | PAINT])
# One GoogleTest executable per folder: test_<folder>, every test registered with ctest.
# Its main makes a QCoreApplication, so a core folder's tests link no Gui library; PAINT
# makes it a QGuiApplication (drawing on images), GUI a QApplication (widgets).
function(trovik_tests dir)
    cmake_parse_arguments(T "GUI;PAINT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" tname "test_${dir}")
    add_executable(${tname} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
    target_link_libraries(${tname} PRIVATE trovik_test_support ${T_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${tname} PRIVATE TROVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    if(T_GUI)
        target_compile_definitions(${tname} PRIVATE TROVIK_TEST_GUI=1)
        target_link_libraries(${tname} PRIVATE Qt6::Widgets Qt6::Test)
    elseif(T_PAINT)
        target_compile_definitions(${tname} PRIVATE TROVIK_TEST_PAINT=1)
        target_link_libraries(${tname} PRIVATE Qt6::Gui)
    endif()
    gtest_discover_tests(${tname}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;TROVIK_TEST_MEDIA=${CMAKE_BINARY_DIR}/test-media"
                   TIMEOUT 600)
endfunction()
