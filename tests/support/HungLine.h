#pragma once
// Tests on virtual time wait for the bytes in flight on a pseudo-terminal (platform
// BytesInFlight.h). A line that stays silent far longer than any load explains has a peer that
// hangs: the test fails there and then, naming the line, instead of going on with a cascade of
// failed steps.

/// Installs the hung-line handler of the test programs: the failure of the test that runs,
/// and the end of the program. Their main calls it.
void FailTestsOnHungLine();
