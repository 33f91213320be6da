# The black-box scenarios that run against both programs: gravola.exe under Wine and the native gravola.
set(GRAVOLA_SCENARIOS
    UnderWindowsNtAWarningComesBeforeTheWindowAndExitEndsARunningGame
    UnderWindows98TheFirstPictureShowsAnIdleGameWithoutWarning
    HiScoresShowsTheStoredRecordAndClosesOnlyThroughItsButton
    NewPieceShiftsTurnsAndDropsByWholeCells
    PauseHidesThePieceUntilAnyKeyResumes
    HoldingDownEndsTheGameAndEnterRecordsAnonymous
    ALowerScoreKeepsTheStoredRecordThoughANameIsTyped
    WithoutAWindowManagerTheMainWindowHasTheKeyboardAgainWhenADialogCloses
    UnderAWindowManagerEachDialogIsADialogOfTheMainWindowAndStaysAboveIt)
