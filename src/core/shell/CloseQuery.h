#pragma once

#include <QString>

#include <functional>

class AppContext;

/// Closing the main window (`FormCloseQuery`): for every record whose changed
/// mark is set, in the order company, application, site list, engine, the
/// user is asked "Would you like to save %s?"; Yes saves the record, No goes
/// on to the next question, Cancel keeps the window open and asks nothing
/// more. Unless the close was refused at one of the first three questions, the
/// last application loaded is written to the settings.
///
/// The window asks the questions and shows the errors; this decides what is
/// asked, what is saved and whether the close goes on.
class CloseQuery
{
public:
    enum class Reply
    {
        Yes,
        No,
        Cancel
    };

    struct Handlers
    {
        /// Asks one question (the whole text) with Yes, No and Cancel.
        std::function<Reply(const QString &question)> ask;
        /// Runs one save and tells whether it succeeded; the error of a save
        /// that failed is the window's to show.
        std::function<bool(const std::function<void()> &save)> attempt;
        /// Writes the last application loaded (may throw FileError).
        std::function<void()> saveSettings;
    };

    /// The subjects of the four questions (the application's is its name).
    static const QString CompanySubject;
    static const QString SiteListSubject;
    static const QString EngineSubject;
    /// "Would you like to save %s?"
    static QString question(const QString &subject);

    /// Runs the questions on the current records of `global`; true when the
    /// window may close. A save that fails refuses the close like Cancel, so
    /// the user's changes are not lost without a word. A settings write that
    /// fails does not refuse it: it loses nothing the user typed, and a data
    /// tree that cannot be written would otherwise keep the program open for good.
    static bool Run(AppContext &global, const Handlers &handlers);
    /// The first three questions alone (company, application, site list), as
    /// asked before the window replaces the current records by others; true
    /// when it may go on. `handlers.saveSettings` is not used.
    static bool SaveChangedRecords(AppContext &global, const Handlers &handlers);
};
