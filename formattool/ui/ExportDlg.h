#pragma once
// FormatTool's one dialog: the source and export folders of both document
// kinds, the optional report sections, and the two export buttons. A batch runs
// on a worker thread; meanwhile the dialog keeps painting, takes no other
// command and cannot be closed.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <thread>

#include "formattool/ExportBatch.h"
#include "formattool/ExportSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CExportDlg : public QDialog {
    Q_OBJECT
public:
    // Asks for a folder, starting at `start`; an empty answer means none was chosen.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    explicit CExportDlg(QWidget* parent = nullptr);
    ~CExportDlg() override;

    void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    bool IsRunning() const { return m_worker.joinable(); }
    const ExportSettings& Settings() const { return m_settings; }

    void done(int result) override;  // writes the settings at every close

signals:
    void batchFinished();

public slots:
    void ExportOrva();
    void ExportZelb();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void OnChooseFolder(int row);
    bool BrowseFolder(std::string& folder);
    void ShowSettings();
    void TakeSettings();
    void StartBatch(bool orva);
    void FinishBatch(const BatchResult& r);
    void ShowAbout();

    ExportSettings m_settings;
    bool m_bColourReady = false;
    FolderChooser m_chooser;
    std::thread m_worker;
    QLineEdit* m_pFolder[4] = {};
    QCheckBox* m_pSection[3] = {};
    QPushButton* m_pOk = nullptr;
};
