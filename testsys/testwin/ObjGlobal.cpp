#include "testsys/testwin/ObjGlobal.h"

#include <filesystem>
#include <system_error>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"

std::string TObjGlobal::GetWorkDir() const {
    if (!FileName.empty()) return AddTrailingBackslash(ExtractFilePath(FileName));
    const std::string program = SystemValue.ProgramFolder.empty()
                                    ? GetProgramFolder()
                                    : AddTrailingBackslash(SystemValue.ProgramFolder);
    const std::string dir = program + "Temp";
    // A folder that cannot be made shows up as the write error of the file put there.
    std::error_code ignored;
    std::filesystem::create_directory(dir, ignored);
    return AddTrailingBackslash(dir);
}
