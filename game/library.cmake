# liblantilo: the whole game as the shared library a Java host loads with System.loadLibrary("lantilo").
# Whole-archive linking keeps every object of lantilo_game, so the JNI entry points (JNI_OnLoad,
# Java_com_talvo_...) are exported although nothing in the library calls them.
if(NOT TARGET liblantilo)
  add_library(liblantilo SHARED ${CMAKE_SOURCE_DIR}/app/NativeEntry.cpp)
  target_link_libraries(liblantilo PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,lantilo_game>")
  target_link_options(liblantilo PRIVATE -Wl,--no-undefined)
  set_target_properties(liblantilo PROPERTIES OUTPUT_NAME lantilo
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINKER_LANGUAGE CXX)
endif()
