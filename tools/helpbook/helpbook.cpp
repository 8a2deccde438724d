// Lays out a user manual written as Markdown chapters, with pictures beside them, into a PDF:
// a title page, the contents with page numbers, each chapter from a new page, page numbers at
// the foot. Run by the build: helpbook --out BOOK.pdf --title TEXT [--subtitle TEXT] CHAPTER.md...

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kResolution = 300;   // dots per inch of the written pages
constexpr double kScreenDpi = 96;  // pages are laid out at this density, as windows are grabbed
constexpr double kBodyPoints = 10.5;
constexpr double kTableBorder = 0.5;  // in layout pixels

struct Options {
    QString out;
    QString title;
    QString subtitle;
    QStringList chapters;
};

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "helpbook: %s\n", what.toLocal8Bit().constData());
    std::exit(1);
}

Options ParseArguments(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] {
            if (i + 1 >= args.size()) Fail(a + " needs a value");
            return args[++i];
        };
        if (a == "--out")
            o.out = value();
        else if (a == "--title")
            o.title = value();
        else if (a == "--subtitle")
            o.subtitle = value();
        else
            o.chapters << a;
    }
    if (o.out.isEmpty() || o.title.isEmpty() || o.chapters.isEmpty())
        Fail("usage: helpbook --out BOOK.pdf --title TEXT [--subtitle TEXT] CHAPTER.md...");
    return o;
}

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
    return QString::fromUtf8(f.readAll());
}

/// Points the pictures of a chapter at their files, loads them into the book and scales each to
/// its size on paper, never wider than the text. A picture stands centred, with its caption (the
/// picture's text in the chapter) under it.
void PlacePictures(QTextDocument& chapter, const QDir& folder, QTextDocument& book,
                   double textWidth) {
    std::vector<std::pair<int, QString>> captions;  // block positions, last first
    for (QTextBlock b = chapter.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString path = folder.absoluteFilePath(image.name());
            const QImage picture(path);
            if (picture.isNull()) Fail("picture not found or unreadable: " + path);
            const QString name = QUrl::fromLocalFile(path).toString();
            book.addResource(QTextDocument::ImageResource, QUrl(name), picture);
            double width = picture.width();
            double height = picture.height();
            if (width > textWidth) {
                height *= textWidth / width;
                width = textWidth;
            }
            image.setName(name);
            image.setWidth(width);
            image.setHeight(height);
            QTextCursor c(&chapter);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
            captions.emplace(captions.begin(), b.position(),
                             image.stringProperty(QTextFormat::ImageAltText));
        }
    }
    for (const auto& [position, caption] : captions) {
        QTextCursor c(chapter.findBlock(position));
        QTextBlockFormat centred = c.blockFormat();
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(kScreenDpi * 0.1);
        centred.setBottomMargin(caption.isEmpty() ? kScreenDpi * 0.1 : 0);
        c.setBlockFormat(centred);
        if (caption.isEmpty()) continue;
        c.movePosition(QTextCursor::EndOfBlock);
        QTextBlockFormat under;
        under.setAlignment(Qt::AlignHCenter);
        under.setTopMargin(kScreenDpi * 0.04);
        under.setBottomMargin(kScreenDpi * 0.12);
        QTextCharFormat text;
        text.setFontItalic(true);
        text.setFontPointSize(kBodyPoints - 1);
        c.insertBlock(under, text);
        c.insertText(caption, text);
    }
}

/// Sets `code` in the monospaced face of the body's family.
void SetCodeFace(QTextDocument& chapter) {
    std::vector<std::pair<int, int>> code;  // from, to
    for (QTextBlock b = chapter.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontFixedPitch())
                code.emplace_back(it.fragment().position(),
                                  it.fragment().position() + it.fragment().length());
    QTextCharFormat mono;
    mono.setFontFamilies(QStringList{"DejaVu Sans Mono"});
    mono.setFontPointSize(kBodyPoints - 0.5);
    for (const auto& [from, to] : code) {
        QTextCursor c(&chapter);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(mono);
    }
}

/// Gives the tables of a chapter a visible grid and the width of the text.
void FrameTables(QTextDocument& chapter) {
    QTextCursor c(&chapter);
    for (QTextBlock b = chapter.begin(); b.isValid(); b = b.next()) {
        c.setPosition(b.position());
        if (QTextTable* t = c.currentTable()) {
            QTextTableFormat f = t->format();
            if (f.borderStyle() == QTextFrameFormat::BorderStyle_Solid &&
                f.border() == kTableBorder)
                continue;
            f.setBorder(kTableBorder);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderBrush(QColor(96, 96, 96));
            f.setBorderCollapse(true);
            f.setTopMargin(kScreenDpi * 0.08);
            f.setBottomMargin(kScreenDpi * 0.08);
            f.setCellPadding(4);
            f.setCellSpacing(0);
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            f.setHeaderRowCount(1);
            t->setFormat(f);
            // Collapsed borders are the cells' own: every cell gets the grid's.
            for (int row = 0; row < t->rows(); ++row)
                for (int col = 0; col < t->columns(); ++col) {
                    QTextTableCell cell = t->cellAt(row, col);
                    QTextTableCellFormat grid = cell.format().toTableCellFormat();
                    grid.setBorder(kTableBorder);
                    grid.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    grid.setBorderBrush(QColor(96, 96, 96));
                    cell.setFormat(grid);
                }
            for (int col = 0; col < t->columns(); ++col) {
                QTextTableCell cell = t->cellAt(0, col);
                QTextCharFormat header = cell.format();
                header.setBackground(QColor(225, 225, 225));
                cell.setFormat(header);
                QTextCursor text = cell.firstCursorPosition();
                text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                text.mergeCharFormat(bold);
            }
        }
    }
}

/// Where the pictures of the laid-out book stand, in its coordinates.
std::vector<QRectF> PictureRects(QTextDocument& book) {
    std::vector<QRectF> out;
    for (QTextBlock b = book.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            const int at = fragment.position() - b.position();
            const QTextLine line = layout->lineForTextPosition(at);
            if (!line.isValid()) continue;
            // An inline picture stands on the line's base line.
            const QPointF origin =
                layout->position() +
                QPointF(line.cursorToX(at), line.y() + line.ascent() - image.height());
            out.emplace_back(origin, QSizeF(image.width(), image.height()));
        }
    }
    return out;
}

struct Heading {
    int level;
    QString text;
    int position;  // in the book
};

}  // namespace

int main(int argc, char** argv) {
    // The build machine has no display: fonts and pictures need only the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nor a session: Qt wants a runtime folder and says so when it has none.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    const Options o = ParseArguments(app.arguments());

    QPdfWriter writer(o.out + ".part");
    writer.setResolution(kResolution);
    writer.setTitle(o.title);
    writer.setCreator(o.title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter));
    // Laid out in screen pixels, so that a grab of a window shows at the size it had on screen,
    // and scaled onto the page when painted.
    const double scale = double(kResolution) / kScreenDpi;
    const double pageWidth = writer.width() / scale;
    const double footer = kScreenDpi * 0.4;  // room for the page number
    const double pageHeight = writer.height() / scale - footer;

    QTextDocument book;
    book.setPageSize(QSizeF(pageWidth, pageHeight));
    book.setDocumentMargin(0);
    QFont body("DejaVu Sans");
    body.setPointSizeF(kBodyPoints);
    book.setDefaultFont(body);
    book.setDefaultStyleSheet("");

    QTextCursor cursor(&book);
    // Title page.
    QTextBlockFormat spacer;  // a first block's top margin is not laid out
    spacer.setLineHeight(pageHeight * 0.3, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(spacer);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat titleFormat;
    titleFormat.setFontPointSize(26);
    titleFormat.setFontWeight(QFont::Bold);
    cursor.insertBlock(centred, titleFormat);
    cursor.insertText(o.title, titleFormat);
    if (!o.subtitle.isEmpty()) {
        QTextBlockFormat sub;
        sub.setAlignment(Qt::AlignHCenter);
        sub.setTopMargin(kScreenDpi * 0.3);
        QTextCharFormat subFormat;
        subFormat.setFontPointSize(14);
        cursor.insertBlock(sub, subFormat);
        cursor.insertText(o.subtitle, subFormat);
    }
    // The contents start on the second page; their lines are filled in once pages are known.
    QTextBlockFormat contentsTitle;
    contentsTitle.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    contentsTitle.setBottomMargin(kScreenDpi * 0.2);
    QTextCharFormat h1;
    h1.setFontPointSize(18);
    h1.setFontWeight(QFont::Bold);
    cursor.insertBlock(contentsTitle, h1);
    cursor.insertText("Содержание", h1);
    const int contentsStart = cursor.position();

    // Chapters, each from a new page.
    QTextCursor end(&book);
    end.movePosition(QTextCursor::End);
    for (const QString& path : o.chapters) {
        const QFileInfo info(path);
        QTextDocument chapter;
        chapter.setMarkdown(ReadText(path), QTextDocument::MarkdownDialectGitHub);
        PlacePictures(chapter, info.absoluteDir(), book, pageWidth);
        SetCodeFace(chapter);
        FrameTables(chapter);
        // The first block of a fragment takes the format of the block it lands in: the
        // chapter's heading gets its own back, and a new page.
        QTextBlockFormat first = chapter.begin().blockFormat();
        first.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        const int start = end.position();
        end.insertFragment(QTextDocumentFragment(&chapter));
        QTextCursor(book.findBlock(start)).setBlockFormat(first);
    }
    // Air above the headings.
    for (QTextBlock b = book.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 0) continue;
        QTextBlockFormat f = b.blockFormat();
        f.setTopMargin(level == 1 ? 0 : kScreenDpi * 0.18);
        f.setBottomMargin(kScreenDpi * 0.08);
        QTextCursor(b).setBlockFormat(f);
    }

    // Headings of the first two levels make the contents.
    auto headings = [&] {
        std::vector<Heading> out;
        for (QTextBlock b = book.begin(); b.isValid(); b = b.next()) {
            const int level = b.blockFormat().headingLevel();
            if (level == 1 || level == 2) out.push_back({level, b.text(), b.position()});
        }
        return out;
    };
    auto pageOf = [&](int position) {
        const QTextBlock b = book.findBlock(position);
        book.documentLayout()->blockBoundingRect(b);  // lays the book out up to the block
        const QTextLayout* layout = b.layout();
        const double y = layout->position().y() + (layout->lineCount() ? layout->lineAt(0).y() : 0);
        return int((y + 0.5) / pageHeight) + 1;  // the layout rounds to 1/64 pixel
    };
    // The contents take the same room whatever the page numbers are: laid out with wide
    // numbers first, then given the real ones.
    const std::vector<Heading> list = headings();
    QTextCursor contents(&book);
    contents.setPosition(contentsStart);
    contents.insertBlock(QTextBlockFormat());
    QTextTableFormat grid;
    grid.setBorder(0);
    grid.setCellPadding(1);
    grid.setCellSpacing(0);
    grid.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    grid.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 92),
                                    QTextLength(QTextLength::PercentageLength, 8)});
    QTextTable* table = contents.insertTable(int(list.size()), 2, grid);
    for (int row = 0; row < int(list.size()); ++row) {
        const Heading& h = list[row];
        QTextCharFormat text;
        text.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
        QTextCursor name = table->cellAt(row, 0).firstCursorPosition();
        QTextBlockFormat indent;
        indent.setIndent(h.level - 1);
        indent.setTopMargin(h.level == 1 ? kScreenDpi * 0.06 : 0);
        name.setBlockFormat(indent);
        name.insertText(h.text, text);
        QTextCursor page = table->cellAt(row, 1).firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        page.setBlockFormat(right);
        page.insertText("000", text);
    }
    // The layout is made lazily, and an edit lays out again only around it: the whole book is
    // laid out anew before pages are read from it, or what lies past the edits is missing from
    // the pages.
    const auto layOut = [&] {
        book.markContentsDirty(0, book.characterCount());
        book.documentLayout()->blockBoundingRect(book.lastBlock());
        book.pageCount();  // and every page, not only up to the block asked about
    };
    layOut();
    const std::vector<Heading> placed = headings();
    std::vector<int> numbers;
    for (const Heading& h : placed) numbers.push_back(pageOf(h.position));
    for (int row = 0; row < int(placed.size()); ++row) {
        QTextCursor page = table->cellAt(row, 1).firstCursorPosition();
        page.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        page.insertText(QString::number(numbers[row]));
    }
    layOut();
    const std::vector<QRectF> frames = PictureRects(book);

    const int pages = book.pageCount();
    QPainter painter(&writer);
    QFont numberFont(body);
    numberFont.setPixelSize(12);  // in the layout's pixels, as the page is painted scaled
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -page * pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        // A picture pushed onto the next page may start a fraction of a pixel above it: its
        // edge stays off this page's foot.
        context.clip = QRectF(0, page * pageHeight, pageWidth, pageHeight - 0.5);
        painter.setClipRect(context.clip);
        book.documentLayout()->draw(&painter, context);
        painter.setPen(QPen(QColor(96, 96, 96), 0.75));
        for (const QRectF& r : frames)
            if (context.clip.contains(r.center())) painter.drawRect(r);  // never across pages
        painter.restore();
        if (page > 0) {
            painter.save();
            painter.scale(scale, scale);
            painter.setFont(numberFont);
            painter.drawText(QRectF(0, pageHeight, pageWidth, footer), Qt::AlignCenter,
                             QString::number(page + 1));
            painter.restore();
        }
    }
    if (!painter.end()) Fail("cannot write " + o.out);
    // Replace the book only once it is whole.
    QFile::remove(o.out);
    if (!QFile::rename(o.out + ".part", o.out)) Fail("cannot write " + o.out);
    return 0;
}
