#pragma once
// The program's help viewer: one window for the whole run (caption "Hilfe")
// with the page, back, forward and contents buttons, and the index of page
// titles filtered by the text typed above it. Links between pages work.
#include "platform/help/HelpMap.h"
#include "platform/help/HelpService.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QShowEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTextBrowser;

// The text of a number the map lacks or whose page is missing.
QString MissingHelpPageText(int HelpContext);

class THelpViewer : public QWidget {
public:
    explicit THelpViewer(QWidget* Parent = nullptr);

    void SetMap(const THelpMap& Map);
    void ShowFile(const QString& PageFile);
    void ShowMissing(const QString& Text);
    // The title of the page shown.
    QString PageTitle() const;

    QLineEdit* edIndex;
    QListWidget* lstIndex;
    QTextBrowser* txtSeite;
    QPushButton* btnZurueck;
    QPushButton* btnVor;
    QPushButton* btnInhalt;

protected:
    // Esc closes the help, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void FillIndex();
    void FitIndexPane();
    void FilterIndex(const QString& Text);
    void ShowContentsPage();

    THelpMap Map;
    QSplitter* Splitter = nullptr;
};

class TViewerHelpService : public THelpService {
public:
    TViewerHelpService();
    ~TViewerHelpService() override;

    void SetHelpFile(const QString& HelpFile) override;
    void ShowContents() override;
    void ShowContext(int HelpContext) override;
    void ShowTopic(const QString& TopicName) override;

    // The viewer, once it has been shown; null before.
    THelpViewer* Viewer() const { return Window; }

private:
    void LoadMap();
    THelpViewer& BringUp();
    void ShowTopicOrMissing(const QString& Topic, const QString& MissingText);

    QString HelpFile;
    THelpMap Map;
    bool MapLoaded = false;
    QPointer<THelpViewer> Window;
};
