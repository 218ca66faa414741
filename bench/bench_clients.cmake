# The Clients page's rebuild and first show, and the live project's page, offscreen.
add_executable(tarnvelle_bench_clients ${CMAKE_CURRENT_LIST_DIR}/bench_clients.cpp)
target_compile_options(tarnvelle_bench_clients PRIVATE ${TARNVELLE_WARNINGS})
target_link_libraries(tarnvelle_bench_clients PRIVATE bench_generator tarnvelle_ui_clients tarnvelle_ui_project
                      benchmark::benchmark Qt6::Widgets)
