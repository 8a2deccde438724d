// The help book handed to an image program that knows PDF only by another name: the user is told
// which program it is before that program starts, so that its window, mapped a moment later,
// cannot come up over the box and hide its button.

#include <gtest/gtest.h>

#include <QMimeDatabase>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageService.h"
#include "platform/qt/DocumentViewer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

/// A desktop whose only program for the book is an image program registered for image/pdf (as
/// ImageMagick's display is); its command writes down what it was started with, then a mark.
class ImageOnlyDesktop {
public:
    explicit ImageOnlyDesktop(bool withImageProgram) : withImageProgram_(withImageProgram) {
        namespace fs = std::filesystem;
        const std::string data = dir_.File("data");
        fs::create_directories(data + "/applications");
        if (withImageProgram) {
            const std::string script = dir_.File("aimage");
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir_.File("args")
                                  << "'\n: > '" << dir_.File("done") << "'\n";
            fs::permissions(script, fs::perms::owner_all);
            std::ofstream(data + "/applications/aimage.desktop")
                << "[Desktop Entry]\nType=Application\nName=Image Viewer\nExec=" << script
                << " %f\nMimeType=image/png;image/pdf;\n";
        }
        // The MIME database is found through the same folders: read it before they change.
        QMimeDatabase().mimeTypeForName("application/pdf");
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            env_.Set(name, data.c_str());
        env_.Set("PATH", dir_.File("bin").c_str());  // no desktop launcher
        book = dir_.File("book.pdf");
        std::ofstream(book) << "%PDF-1.4\n";
    }

    /// Whether the image program has started, waiting up to `wait` for it.
    bool Started(std::chrono::milliseconds wait) const {
        if (!withImageProgram_) return false;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(dir_.File("done"))) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string Arguments() const {
        std::ifstream in(dir_.File("args"));
        std::string line;
        std::getline(in, line);
        return line;
    }

    std::string book;

private:
    bool withImageProgram_;
    TempDir dir_;
    ScopedEnvironment env_;
};

/// Boxes as the user meets them: while each is open, whether the image program has started
/// (given a moment to show itself, as its window would).
class WatchingMessages : public MessageService {
public:
    explicit WatchingMessages(const ImageOnlyDesktop& desktop) : desktop_(desktop) {
        SetMessageService(this);
    }
    ~WatchingMessages() override { SetMessageService(previous_); }
    int Show(const std::string& text, const std::string&, MsgKind kind, unsigned) override {
        shown.push_back({text, kind, desktop_.Started(std::chrono::milliseconds(500))});
        return mrOk;
    }

    struct Box {
        std::string Text;
        MsgKind Kind;
        bool ViewerStarted;
    };
    std::vector<Box> shown;

private:
    const ImageOnlyDesktop& desktop_;
    MessageService* previous_ = &Messages();
};

}  // namespace

TEST(HelpBookViewer, AnImageProgramIsNamedBeforeItStartsAndThenGetsTheBook) {
    ImageOnlyDesktop desktop(true);
    WatchingMessages messages(desktop);
    const DocumentOpening opening = OpenHelpBook(QString::fromStdString(desktop.book));
    EXPECT_TRUE(opening.Opened);
    EXPECT_EQ(opening.Substitute, "Image Viewer (aimage)");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].Text,
              "Нет программы для просмотра PDF: справка передана программе <Image Viewer "
              "(aimage)>, которая может её не показать. Файл справки <" +
                  desktop.book + ">.");
    EXPECT_EQ(messages.shown[0].Kind, MsgKind::Information);
    EXPECT_FALSE(messages.shown[0].ViewerStarted);  // its window cannot cover the box
    ASSERT_TRUE(desktop.Started(std::chrono::seconds(10)));
    EXPECT_EQ(desktop.Arguments(), desktop.book);
}

TEST(HelpBookViewer, WithoutAnyProgramTheBookIsNamedForOpeningByHand) {
    ImageOnlyDesktop desktop(false);
    WatchingMessages messages(desktop);
    const DocumentOpening opening = OpenHelpBook(QString::fromStdString(desktop.book));
    EXPECT_FALSE(opening.Opened);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].Text,
              "Нет программы для просмотра справки <" + desktop.book + ">!");
    EXPECT_EQ(messages.shown[0].Kind, MsgKind::Error);
}
