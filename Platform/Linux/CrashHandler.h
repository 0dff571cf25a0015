#pragma once
// The crash handler: installed by InitEngine, removed by ShutdownEngine.
void InstallCrashHandler();
void RemoveCrashHandler();
