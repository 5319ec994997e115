/*
 * Holds the per-program submission state, building the site list from the application.
 */
#include "SubmissionSession.h"

SubmissionSession::SubmissionSession(const ApplicationProfile &application) : siteList(application) {}
