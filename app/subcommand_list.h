// The subcommands of the command-line program, one line each, in the order the
// overview of `platterwright help` lists them. PW_SUBCOMMAND(id) names the
// function `const SubcommandEntry& idSubcommand()` that the subcommand's own
// source file under app/ defines (add that file to app/CMakeLists.txt too).
// run and simulate need the emulation, which the Windows cross build leaves out.
// No include guard: app/dispatch.cpp includes this list with its own PW_SUBCOMMAND.
PW_SUBCOMMAND(build)
PW_SUBCOMMAND(split)
PW_SUBCOMMAND(loadAddress)
PW_SUBCOMMAND(facts)
PW_SUBCOMMAND(info)
PW_SUBCOMMAND(exportLoader)
PW_SUBCOMMAND(exportSources)
PW_SUBCOMMAND(exportEngine)
#ifdef PW_WITH_EMULATOR
PW_SUBCOMMAND(run)
PW_SUBCOMMAND(simulate)
#endif
