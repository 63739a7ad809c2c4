# The xml command reads documents with the setup's own XML library.
target_link_libraries(lyrenta-pack PRIVATE lyrenta_xml)

# The lint command reads a package with the setup's own install options and
# catalogue code; its checks are a library of their own for the lint tests.
add_library(lyrenta_pack_lint STATIC ${CMAKE_CURRENT_SOURCE_DIR}/PackageLint.cpp)
target_link_libraries(lyrenta_pack_lint PUBLIC
    lyrenta_lang lyrenta_settings lyrenta_package lyrenta_xml lyrenta_core)
target_link_libraries(lyrenta-pack PRIVATE lyrenta_pack_lint lyrenta_lang)
