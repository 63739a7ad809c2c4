# The xml command reads documents with the setup's own XML library.
target_link_libraries(lyrenta-pack PRIVATE lyrenta_xml)
