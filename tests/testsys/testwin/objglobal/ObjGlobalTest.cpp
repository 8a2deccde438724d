// The object folder of a test object: beside its file, or the program folder's "Temp" folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "graphlib/core/SystemValue.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"
#include "testsys/testwin/ObjGlobal.h"

namespace {

/// Points the program folder at a temporary folder for one test.
class ProgramFolderAt {
public:
    explicit ProgramFolderAt(std::string folder) : saved_(SystemValue.ProgramFolder) {
        SystemValue.ProgramFolder = std::move(folder);
    }
    ~ProgramFolderAt() { SystemValue.ProgramFolder = saved_; }

private:
    std::string saved_;
};

}  // namespace

TEST(ObjGlobal, NamedObjectWorksInTheFolderOfItsFile) {
    TempDir tmp;
    ProgramFolderAt program(tmp.Path());
    TObjGlobal obj;
    obj.FileName = tmp.File("objects/Реле 1.gnr");
    EXPECT_EQ(obj.GetWorkDir(), tmp.File("objects/"));
    EXPECT_FALSE(DirectoryExists(tmp.File("Temp")));  // nothing made for a named object
}

TEST(ObjGlobal, UnnamedObjectWorksInTempWhichIsMadeOnFirstUse) {
    TempDir tmp;
    for (const std::string& folder : {tmp.Path(), tmp.Path().substr(0, tmp.Path().size() - 1)}) {
        ProgramFolderAt program(folder);
        TObjGlobal obj;
        EXPECT_EQ(obj.GetWorkDir(), tmp.File("Temp/"));
        EXPECT_TRUE(DirectoryExists(tmp.File("Temp")));
        EXPECT_EQ(obj.GetWorkDir(), tmp.File("Temp/"));  // already there: used as it is
    }
    // A file in Temp survives the next use.
    WriteFileAtomic(tmp.File("Temp/x.LRG"), std::string("data"));
    TObjGlobal obj;
    ProgramFolderAt program(tmp.Path());
    obj.GetWorkDir();
    EXPECT_TRUE(FileExists(tmp.File("Temp/x.LRG")));
}
