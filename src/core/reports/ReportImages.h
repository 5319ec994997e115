#pragma once

#include <QString>

/// The two pictures of the report pages: the logo at the top of every page
/// and the main page's background. The program carries its own and puts them
/// into the images directory of the data tree when they are missing, so
/// reports show no broken pictures; pictures the user put there stay.
namespace ReportImages {

/// "snsr.jpg"
QString logo();
/// "back.jpg"
QString background();

/// The program's copy of a picture (a resource path).
QString builtIn(const QString &name);

/// Writes each picture that the directory lacks (matched without regard to
/// letter case). A picture that cannot be written is not reported: the pages
/// only show a broken picture then.
void install(const QString &imagesDirectory);

} // namespace ReportImages
