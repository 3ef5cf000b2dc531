# sources of the kit are added here
target_sources(kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/kit.h
  ${CMAKE_CURRENT_LIST_DIR}/control_impl.h
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_change.h
  ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.h
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interaction.h
  ${CMAKE_CURRENT_LIST_DIR}/interaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint.h
  ${CMAKE_CURRENT_LIST_DIR}/paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/edit_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_view.h
  ${CMAKE_CURRENT_LIST_DIR}/host_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/looks.h
  ${CMAKE_CURRENT_LIST_DIR}/looks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_animation.h
  ${CMAKE_CURRENT_LIST_DIR}/window_animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_impl.h
  ${CMAKE_CURRENT_LIST_DIR}/host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur.h
  ${CMAKE_CURRENT_LIST_DIR}/blur.cpp)
# The kit's option records are meant to be filled with designated initializers that leave
# arguments out (they take the kit's defaults).
target_compile_options(kit PUBLIC -Wno-missing-field-initializers)
target_link_libraries(kit PRIVATE ${CMAKE_DL_LIBS})
