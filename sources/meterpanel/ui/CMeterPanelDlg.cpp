/*
 * Builds the meter panel's window and turns its buttons into GPIB jobs. A click handler gives the
 * runner two functions: the first makes the blocking link call and returns an int, the second
 * receives that int and touches the widgets. Text from the meter passes between them in a shared
 * string. Board number and address come from MeterPanel.ini at construction and go back to it when
 * the panel closes with the link down.
 */
#include "CMeterPanelDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "CLedIndicator.h"
#include "platform/profile.h"
#include "ui/AboutDlg.h"
#include "ui/DialogSupport.h"

namespace {
// The panel's texts are fixed: Chinese labels, English error messages.
constexpr int kChinese = 0;
constexpr const char* kSection = "Settings";
platform::Profile MeterProfile() { return platform::Profile::ForIniFile("MeterPanel.ini"); }
}  // namespace

// m_link is built on *m_lib, so m_lib must stay declared before it in the class, and lib must not
// be null.
CMeterPanelDlg::CMeterPanelDlg(std::unique_ptr<GpibLib> lib, QWidget* parent)
    : CommandDialog(parent), m_lib(std::move(lib)), m_link(*m_lib) {
    setObjectName("102");
    setWindowTitle(QStringLiteral("MeterPanel-GPIB通讯"));
    const platform::Profile profile = MeterProfile();
    m_iBoard = profile.GetInt(kSection, "BoardNum", 0);
    m_iPrimary = profile.GetInt(kSection, "PrimaryAddr", 1);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pBoard = new QLineEdit(QString::number(m_iBoard), this);
    m_pBoard->setObjectName("1009");
    m_pPrimary = new QLineEdit(QString::number(m_iPrimary), this);
    m_pPrimary->setObjectName("1010");
    m_pLed = new CLedIndicator(this);
    m_pLed->setObjectName("1012");
    grid->addWidget(new QLabel(QStringLiteral("主板号："), this), 0, 0);
    grid->addWidget(m_pBoard, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("设备主地址："), this), 1, 0);
    grid->addWidget(m_pPrimary, 1, 1);
    grid->addWidget(m_pLed, 0, 2, 2, 1, Qt::AlignCenter);
    top->addLayout(grid);

    m_pDisplay = new QPlainTextEdit(this);
    m_pDisplay->setObjectName("1006");
    m_pDisplay->setReadOnly(true);
    m_pDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDisplay->setMinimumSize(360, 200);
    top->addWidget(m_pDisplay, 1);

    auto* row = new QHBoxLayout;
    m_pConnect = new QPushButton(QStringLiteral("断开远程连接"), this);
    // The button is created with the longer of its two captions, so this width fits both when
    // ShowState swaps them.
    m_pConnect->setMinimumWidth(m_pConnect->sizeHint().width());
    m_pConnect->setObjectName("1000");
    auto* read = new QPushButton(QStringLiteral("读取数据"), this);
    read->setObjectName("1001");
    auto* clear = new QPushButton(QStringLiteral("清除显示"), this);
    clear->setObjectName("1007");
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName("2");
    for (QPushButton* b : {m_pConnect, read, clear, exit}) {
        // Without this, Enter in an address field would click one of the dialog's buttons.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    top->addLayout(row);
    connect(m_pConnect, &QPushButton::clicked, this, &CMeterPanelDlg::OnConnect);
    connect(read, &QPushButton::clicked, this, &CMeterPanelDlg::OnRead);
    connect(clear, &QPushButton::clicked, this, &CMeterPanelDlg::OnClearDisplay);
    connect(exit, &QPushButton::clicked, this, &CMeterPanelDlg::reject);
    AddAboutEntry(QStringLiteral("关于 MeterPanel(&A)..."), [this] { OnAbout(); });
    m_runner.SetControls({m_pConnect, read, clear, exit, m_pBoard, m_pPrimary});
    ShowState();
}

// Reads the link itself instead of a job's result, so a failed connect shows the true state too.
void CMeterPanelDlg::ShowState() {
    m_pConnect->setText(m_link.Connected() ? QStringLiteral("断开远程连接") : QStringLiteral("远程连接"));
    m_pLed->SetLit(m_link.Connected());
}

void CMeterPanelDlg::Append(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n");
    // insertPlainText writes at the cursor, which a click in the display may have moved; no line
    // break is added here.
    m_pDisplay->moveCursor(QTextCursor::End);
    m_pDisplay->insertPlainText(t);
    m_pDisplay->verticalScrollBar()->setValue(m_pDisplay->verticalScrollBar()->maximum());
}

void CMeterPanelDlg::OnConnect() {
    if (m_link.Connected()) {
        m_runner.Run([this] {
            m_link.Disconnect();
            return 1;
        }, [this](int) { ShowState(); });
        return;
    }
    int board = 0, primary = 0;
    if (!orva::TakeInt(m_pBoard, 0, 99, kChinese, &board) || !orva::TakeInt(m_pPrimary, 0, 30, kChinese, &primary))
        return;
    // Stored only after both fields passed, and before the attempt, so numbers of a failed
    // connection are also saved on exit.
    m_iBoard = board, m_iPrimary = primary;
    // Shared ownership keeps the string alive until both functions are done with it, long after
    // this method has returned.
    auto text = std::make_shared<std::string>();
    m_runner.Run([this, board, primary, text] { return m_link.Connect(board, primary, *text) ? 1 : 0; },
                 [this, text](int ok) {
                     if (ok) Append(*text);
                     ShowState();
                 });
}

// A failed read adds nothing to the display.
void CMeterPanelDlg::OnRead() {
    auto text = std::make_shared<std::string>();
    m_runner.Run([this, text] { return m_link.Read(*text) ? 1 : 0; },
                 [this, text](int ok) {
                     if (ok) Append(*text);
                 });
}

void CMeterPanelDlg::OnClearDisplay() { m_pDisplay->clear(); }

void CMeterPanelDlg::OnAbout() {
    orva::AboutDlg about(QStringLiteral("关于 MeterPanel"), QStringLiteral("MeterPanel-GPIB通讯，版本v1.00"), QString(),
                         this);
    about.exec();
}

// Writes the last numbers OnConnect accepted, not what the fields hold now.
void CMeterPanelDlg::SaveSettings() {
    platform::Profile profile = MeterProfile();
    profile.WriteInt(kSection, "BoardNum", m_iBoard);
    profile.WriteInt(kSection, "PrimaryAddr", m_iPrimary);
}

// Closing takes two passes when connected: the first runs the disconnect job, whose second
// function calls reject() again; that call finds the link down, saves and closes. It relies on
// Disconnect leaving Connected() false and on the runner being idle by then. A request during a
// running job is ignored.
void CMeterPanelDlg::reject() {
    if (m_runner.Busy()) return;
    if (m_link.Connected()) {
        // The meter goes back to local control and off line before the panel closes.
        m_runner.Run([this] {
            m_link.Disconnect();
            return 1;
        }, [this](int) {
            ShowState();
            reject();
        });
        return;
    }
    SaveSettings();
    QDialog::reject();
}
