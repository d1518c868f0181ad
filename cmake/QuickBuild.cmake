# SPDX-License-Identifier: GPL-3.0-or-later
# What makes the build quicker without changing what the programs do: the linker lld where the machine has
# it, and in the sanitizer build the Qt headers read once instead of once per source file.

# lld links a test program in about a third of GNU ld's time (the sanitizer build's most); where it is
# missing, the compiler's own linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAMREL_HAVE_LLD)
if(TAMREL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The Qt headers most of the Qt sources include (the program's, its tools' and its tests'), precompiled
# once, in the unoptimised builds (the sanitizer build): there about half of a Qt source file's
# compiling goes to reading headers. Qt Test's headers are not among them, since their macros differ
# from one test folder to the next. An optimised build reads the headers as before: there GCC's
# inlining goes otherwise now and then with a precompiled header, and with it its false warnings about
# std::string's bounds. A source still includes what it uses; the precompiled header only comes first.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without it.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    # Its one source is empty: the target only makes the precompiled header.
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tamrel_qt_headers.cpp CONTENT "")
    add_library(tamrel_qt_headers OBJECT ${PROJECT_BINARY_DIR}/tamrel_qt_headers.cpp)
    set_target_properties(tamrel_qt_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(tamrel_qt_headers PRIVATE Qt6::Widgets)
    target_precompile_headers(tamrel_qt_headers PRIVATE
        <QAccessible> <QApplication> <QColor> <QCoreApplication> <QDialogButtonBox> <QDir> <QEvent> <QFile>
        <QFontMetricsF> <QGuiApplication> <QImage> <QInputDialog> <QKeyEvent> <QLabel> <QLineEdit> <QLocale>
        <QMenu> <QMouseEvent> <QPainter> <QPointer> <QProcess> <QPushButton> <QRect> <QScreen> <QScrollBar>
        <QString> <QStyle> <QTemporaryDir> <QTextEdit> <QTimer> <QWidget>)
endif()

# tamrel_reuse_qt_headers(): every target built so far that links Qt Widgets, directly or through the
# program's Qt libraries, compiles with that precompiled header (the same flags are a condition of
# reusing it: all of them have the project's). Called once, after the last target.
function(tamrel_reuse_qt_headers)
    if(NOT TARGET tamrel_qt_headers)
        return()
    endif()
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(type ${target} TYPE)
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(target STREQUAL tamrel_qt_headers OR NOT type MATCHES "EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY"
               OR NOT libraries)
                continue()
            endif()
            foreach(library Qt6::Widgets tamrel_platform_qt tamrel_windows)
                if(library IN_LIST libraries)
                    target_precompile_headers(${target} REUSE_FROM tamrel_qt_headers)
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
endfunction()
