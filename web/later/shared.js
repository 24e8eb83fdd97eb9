// SPDX-License-Identifier: MIT
// The page's later parts (later.js), loaded after the first frame so that a first visit does not wait for
// them: every live game kept in the site's database, each kept game verified by replaying it with a second
// instance of the program in a worker, and the hall of fame below the game. They are the files of
// web/later/, joined by the build in the order web/CMakeLists.txt lists them inside one function, as the
// page's first parts are, and they reach those only through window.vrtulnikPage. This one, the first: the
// page's side, and the later parts' texts in the page's language (LaterTexts, which the build writes from
// po/cs.po just before this part).

const page = window.vrtulnikPage;
const run = window.vrtulnik;

function T(text) {
  const table = LaterTexts[page.language()];
  return (table && table[text]) || text;
}

function Tf(text, ...args) {
  let next = 0;
  return T(text).replace(/%(?:([1-9])\$)?s/g, (_, n) => String(args[n ? n - 1 : next++]));
}

// The later parts' lasting elements and what they say (their text, or an attribute's), said again when the
// language changes: say gives the text in the language of the moment.
const sayings = [];
function saying(made, say, attribute) {
  sayings.push([made, say, attribute]);
  if (attribute) made.setAttribute(attribute, say());
  else made.textContent = say();
  return made;
}
function sayAgain() {
  for (const [made, say, attribute] of sayings)
    if (attribute) made.setAttribute(attribute, say());
    else made.textContent = say();
}

// An element with its class and text, and the children given.
function element(tag, className, text, ...children) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined && text !== null) made.textContent = text;
  made.append(...children);
  return made;
}
