# What the package installs beside the programs: zvotonwerk-cli's bash
# completion, run in a plain bash over rows of command lines.
zvo_add_qtest(tst_completion)
target_link_libraries(tst_completion PRIVATE zvo_cli)
target_compile_definitions(tst_completion PRIVATE
  ZVO_BASH_COMPLETION="${PROJECT_SOURCE_DIR}/packaging/completion/zvotonwerk-cli.bash")
