#pragma once

#include <functional>

class AppContext;
class Questions;

/// Closing the main window (`FormCloseQuery`): for every record whose changed
/// mark is set, in the order company, application, site list, engine, the
/// user is asked "Would you like to save %s?"; Yes saves the record, No goes
/// on to the next question, Cancel keeps the window open and asks nothing
/// more. Unless the close was refused at one of the first three questions, the
/// last application loaded is written to the settings.
///
/// The window asks the questions and shows the errors; this decides what is
/// asked, what is saved and whether the close goes on.
namespace CloseQuery {

/// Runs the questions on the current records; true when the window may
/// close. Every save goes through `questions.attempt`, so a save that fails
/// shows its error and refuses the close like Cancel, and the user's changes
/// are not lost without a word. `saveSettings` writes the last application
/// loaded; when it fails the close still goes on: it loses nothing the user
/// typed, and a data tree that cannot be written would otherwise keep the
/// program open for good.
bool Run(AppContext &context, Questions &questions, const std::function<void()> &saveSettings);
/// The first three questions alone (company, application, site list), as
/// asked before the window replaces the current records by others; true
/// when it may go on.
bool SaveChangedRecords(AppContext &context, Questions &questions);

} // namespace CloseQuery
