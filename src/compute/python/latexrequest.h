// The web LaTeX renderer: a POST of the formula to "/api/latex2svg2" of the service this build
// names (the setting PINWELL_LATEX_URL), whose reply body is the picture's SVG. Nothing is kept
// between requests. A request waits in a nested event loop that runs painting, timers and posted
// work but no user input, for at most the time limit.
//
// A build that names no service (the default address lies under ".invalid") renders every
// formula locally instead; callers ask renderOnWeb() before they choose the web.
#pragma once

#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

// The synchronous HTTP exchange: a POST of body (post) or a GET, with "Content-Type:
// application/json". True for a reply with a 2xx status; false, with the reason in *error, for a
// network error, another status or no reply within the time limit. *result gets the reply body
// (UTF-8) in every case where one came.
bool httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result);

// The request body for a LaTeX text: trimmed, CR, LF and TAB removed, percent-encoded from UTF-8
// with only letters, digits and "-._~" left as they are, in {"latex": "…"}.
QByteArray latexRequestBody(const QString &latex);

// The SVG the service gives for a LaTeX text, or the empty text when the request failed or the
// picture has no extent; the reason of a failed request is shown in the output window.
QString latexToSvgRequest(const QString &latex);
// The same for formula notation, turned into LaTeX first (notation that does not parse is not
// sent: "语法错误" is shown).
QString formulaToSvgRequest(const QString &notation);

// The service's full address (its base with "/api/latex2svg2").
QString latexServiceUrl();
// Whether this build names a service: its base is not the placeholder under ".invalid".
bool latexServiceConfigured();
// Whether a formula that the configuration would send to the web goes there: "pythonRender" is
// off and a service is named. Otherwise the local renderers draw it.
bool renderOnWeb();

// Replaces the service's base address (tests); an empty one restores the build's.
void setLatexServiceBase(const QString &base);
// How long a request may wait for its reply, in milliseconds (30000; tests lower it).
int latexRequestTimeLimit();
void setLatexRequestTimeLimit(int milliseconds);

}}}}} // namespace com::vorlen::pinwell::ui::formula
