// SPDX-License-Identifier: MIT
// The page's language: ?lang=en|cs, else the player's setting (kept as "vrtulnik.language" by the settings'
// part), else the first of the browser's languages that has a catalogue, else English. T gives a text in it
// (the texts are written in English, and PageTexts, which the build writes from po/cs.po just before this
// part, holds their Czech), Tf one with its "%s" filled in; the page's own elements marked data-t (their
// text) and data-t-ATTR (that attribute) are translated here, and again when the setting changes.

const PageLanguages = ['en', 'cs'];

function askedLanguage() {
  const asked = params.get('lang');
  if (PageLanguages.includes(asked)) return asked;
  try {
    const kept = localStorage.getItem('vrtulnik.language');
    if (PageLanguages.includes(kept)) return kept;
  } catch (e) {
    // No storage: the browser's language.
  }
  for (const tag of navigator.languages || [navigator.language]) {
    const primary = String(tag || '').toLowerCase().split('-')[0];
    if (PageLanguages.includes(primary)) return primary;
  }
  return 'en';
}

let pageLanguage = askedLanguage();

function T(text) {
  const table = PageTexts[pageLanguage];
  return (table && table[text]) || text;
}

function Tf(text, ...args) {
  let next = 0;
  return T(text).replace(/%(?:([1-9])\$)?s/g, (_, n) => String(args[n ? n - 1 : next++]));
}

// The marked elements: each keeps its English (the catalogue's key) in its data-t attributes the first time.
const TranslatedAttributes = ['content', 'aria-label', 'title'];
function translatePage() {
  document.documentElement.lang = pageLanguage;
  for (const element of document.querySelectorAll('[data-t]')) {
    if (!element.dataset.t) element.dataset.t = element.textContent.replace(/\s+/g, ' ').trim();
    element.textContent = T(element.dataset.t);
  }
  for (const name of TranslatedAttributes) {
    const mark = 'data-t-' + name;
    for (const element of document.querySelectorAll('[' + mark + ']')) {
      if (!element.getAttribute(mark)) element.setAttribute(mark, element.getAttribute(name));
      element.setAttribute(name, T(element.getAttribute(mark)));
    }
  }
}
translatePage();
