# Read by ctest after the tests gtest_discover_tests found (TEST_INCLUDE_FILES,
# set in cmake/WishlinkBuildSpeed.cmake). The slowest tests, each running
# whole games or the program several times, start first under ctest -j, so
# the run does not end on one of them alone; the figures are rough seconds
# under the sanitizers. ctest keeps its own measured costs after a first run.
set_tests_properties(
  BalanceProgram.EveryFigureAgreesWithTheStateDumpsOfItsRuns
  BalanceProgram.TheSameSeedGivesTheSameReportWhateverTheWorkers
  PROPERTIES COST 100)
set_tests_properties(
  LiveReload.AChangedLevelFileReloadsTheSceneAtTheCurrentLevelOnTheNextPoll
  OutcomeTest.TheFailWaitsForEveryReaction
  BoardDrawTest.NewTilesAreRedTwoFifthsOfTheTimeAndGreenAndBlueThreeTenthsEach
  GameFlowTest.TheEncouragementPictureFollowsTheChainLength
  PROPERTIES COST 10)
