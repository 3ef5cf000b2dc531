# sources of the kit are added here
target_sources(kit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kit.h)
