// The label control: colours and font through chained setters, flashing of
// text and background, and link mode through an injected opener.
#include <QMouseEvent>
#include <QVBoxLayout>

#include <vector>

#include "testsupport/dialog_fixture.h"
#include "ui/ColorLabel.h"
#include "ui/DrawText.h"

namespace {

class ColorLabelTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_prev = CColorLabel::SetOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        CColorLabel::SetOpener(m_prev);
        DialogTest::TearDown();
    }
    static void Click(QWidget& w, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    }
    // Pixels of the label that are not its shown background.
    static int Ink(CColorLabel& l) {
        const QImage img = l.grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); y++)
            for (int x = 0; x < img.width(); x++)
                if (img.pixelColor(x, y) != l.ShownBackground()) n++;
        return n;
    }

    std::vector<QUrl> m_opened;
    CColorLabel::Opener m_prev;
};

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) paints++;
        return false;
    }
};

}  // namespace

// Setters chain; text colour and font redraw at once, the background colour
// waits for the next repaint; the size sets the character height and keeps
// face and weight.
TEST_F(ColorLabelTest, ColoursAndFont) {
    CColorLabel label("Ip: 51234");
    label.resize(160, 30);
    label.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    label.installEventFilter(&counter);

    EXPECT_EQ(&label.SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true), &label);
    EXPECT_EQ(label.TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(counter.paints, 2);

    label.SetBkColor(QColor(255, 255, 0));
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(255, 255, 0));

    const QFont before = label.font();
    label.SetFontSize(25);
    EXPECT_EQ(label.font().pixelSize(), 25);
    EXPECT_EQ(label.font().families(), before.families());
    EXPECT_EQ(label.font().weight(), before.weight());
    label.SetFontBold(true);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_EQ(label.font().families().first(), QString(orva::kPinnedSans));
}

// A click opens the label's text only in link mode, and only with the left
// button; the text names a web page, a mail address or a file.
TEST_F(ColorLabelTest, LinkOpensItsTextThroughTheOpener) {
    CColorLabel label("www.example.com");
    Click(label);
    EXPECT_TRUE(m_opened.empty());

    label.SetLink(true).SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(Qt::PointingHandCursor);
    EXPECT_TRUE(label.HasLinkCursor());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    Click(label, Qt::RightButton);
    EXPECT_TRUE(m_opened.empty());
    Click(label);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl("http://www.example.com"));

    struct Case {
        const char* text;
        const char* url;
    } cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"service@example.com", "mailto:service@example.com"},
        {"/tmp/report one.pdf", "file:///tmp/report one.pdf"},
        {"  www.example.com  ", "http://www.example.com"},
    };
    for (const Case& c : cases) EXPECT_EQ(CColorLabel::LinkTarget(c.text), QUrl(c.url)) << c.text;

    label.setText("   ");
    Click(label);
    EXPECT_EQ(m_opened.size(), 1u);
    label.SetLink(false);
    label.setText("www.example.com");
    Click(label);
    EXPECT_EQ(m_opened.size(), 1u);
}

// Text flashing shows and hides the text every 500 ms; a text put in while it
// flashes is the one that flashes; turning it off shows the text for good.
TEST_F(ColorLabelTest, TextFlashing) {
    CColorLabel label("Over voltage!");
    label.resize(160, 30);
    label.SetTextColor(Qt::red).SetFontSize(18).SetFontBold(true).FlashText(true);
    EXPECT_TRUE(label.FlashTimer().isActive());
    EXPECT_EQ(label.FlashTimer().interval(), 500);
    EXPECT_EQ(label.GetFlashMode(), CColorLabel::kFlashText);
    EXPECT_GT(Ink(label), 0);

    label.OnTimer();
    EXPECT_FALSE(label.IsTextShown());
    EXPECT_EQ(Ink(label), 0);
    label.setText("Over current!");
    label.OnTimer();
    EXPECT_TRUE(label.IsTextShown());
    EXPECT_EQ(label.text(), "Over current!");
    EXPECT_GT(Ink(label), 0);

    label.OnTimer();
    label.FlashText(false);
    EXPECT_FALSE(label.FlashTimer().isActive());
    EXPECT_EQ(label.GetFlashMode(), CColorLabel::kNoFlash);
    EXPECT_TRUE(label.IsTextShown());
    EXPECT_EQ(label.text(), "Over current!");
    label.OnTimer();  // a late tick changes nothing
    EXPECT_TRUE(label.IsTextShown());

    label.FlashText(true);  // again, from the current text, shown first
    EXPECT_TRUE(label.IsTextShown());
    EXPECT_TRUE(label.FlashTimer().isActive());
}

// Background flashing alternates the flash colour (first) with the background.
TEST_F(ColorLabelTest, BackgroundFlashing) {
    CColorLabel label("ALARM");
    label.resize(120, 30);
    label.SetBkColor(QColor(200, 200, 200)).SetFlashColor(QColor(255, 128, 0)).FlashBackground(true);
    EXPECT_EQ(label.GetFlashMode(), CColorLabel::kFlashBackground);
    EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(255, 128, 0));
    label.OnTimer();
    EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(200, 200, 200));
    EXPECT_TRUE(label.IsTextShown());
    label.OnTimer();
    EXPECT_EQ(label.ShownBackground(), QColor(255, 128, 0));
    label.FlashText(true);  // switching mode ends the background flashing
    EXPECT_EQ(label.ShownBackground(), QColor(200, 200, 200));
}

TEST_F(ColorLabelTest, Screenshots) {
    for (int english : {1, 0}) {
        QWidget page;
        page.resize(320, 150);
        auto* layout = new QVBoxLayout(&page);
        auto* status = new CColorLabel(english ? "Testing, please wait..." : "正在测试请等待...", &page);
        status->SetTextColor(QColor(255, 0, 255));
        auto* link = new CColorLabel("www.example.com", &page);
        link->SetLink(true).SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true);
        auto* alarm = new CColorLabel(english ? "Over voltage!" : "电压超限!", &page);
        alarm->SetTextColor(QColor(255, 0, 0)).SetFontSize(18).SetFontBold(true);
        auto* swatch = new CColorLabel(english ? "PASS" : "合格", &page);
        swatch->SetBkColor(QColor(0, 255, 0)).SetFontSize(20);
        for (QWidget* w : {static_cast<QWidget*>(status), static_cast<QWidget*>(link), static_cast<QWidget*>(alarm),
                           static_cast<QWidget*>(swatch)})
            layout->addWidget(w);
        Shot(page, english ? "color_label_en.png" : "color_label_zh.png");
    }
}
