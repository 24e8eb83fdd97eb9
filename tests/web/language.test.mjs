// SPDX-License-Identifier: MIT
// The page in the player's language: English or Czech from the browser's language, ?lang=en|cs over it,
// and the kept setting; the page's own texts and the program's lines (a script's fault, a playback's title)
// in the one language chosen, never a mixture.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openPage, useBrowser, waitFor } from './support.mjs';

const browser = useBrowser();

// Words of one language only, as whole words; the game's name, the keys' names and the language list's own
// entries (each language named in itself) and files' paths are no language's, and are left out before looking.
const Czech = /\b(hra|hru|hry|znovu|zaznam|zaznamu|nelze|tlacitko|obrazovka|kliknutim|mys|pauza|seminko|skript|konec|stranka|neni|chyba|udalost|neznama|sipky|ulozit|jazyk)\b/i;
const English = /\b(the|game|again|recording|cannot|button|click|mouse|paused|seed|script|page|is|not|error|event|unknown|arrows|save|language)\b/i;

// What the page shows a person, without the words no language owns.
async function shownText(page) {
  return page.evaluate(() => {
    const list = document.getElementById('setting-language');
    const saved = list.parentElement.style.display;
    list.style.display = 'none';
    const text = [document.body.innerText, document.title,
      ...Array.from(document.querySelectorAll('[aria-label],[title]'), (e) => e.getAttribute('aria-label') || e.title),
      document.querySelector('meta[name="description"]').content].join('\n');
    list.style.display = saved;
    // A file's path (the page's copy of a script) is no language's either.
    return text.replace(/\S*\/\S*/g, ' ').replace(/vrtulnik|Esc|PgUp|PgDn|Home|PNG|VGA|EGA/gi, ' ');
  });
}

function assertOnly(text, language) {
  const other = language === 'en' ? Czech : English;
  const found = text.match(other);
  assert.equal(found, null, `a word of the other language (${found && found[0]}) in the ${language} page: ${text}`);
}

async function openIn(t, locale, query) {
  return openPage(browser(), t, query, { contextOptions: { serviceWorkers: 'block', locale } });
}

for (const { name, locale, query, language } of [
  { name: 'an English browser', locale: 'en-US', query: '?seed=5', language: 'en' },
  { name: 'a Czech browser', locale: 'cs-CZ', query: '?seed=5', language: 'cs' },
  { name: 'a German browser', locale: 'de-DE', query: '?seed=5', language: 'en' },
  { name: '?lang=cs in an English browser', locale: 'en-US', query: '?seed=5&lang=cs', language: 'cs' },
  { name: '?lang=en in a Czech browser', locale: 'cs-CZ', query: '?seed=5&lang=en', language: 'en' },
]) {
  test(`${name}: the page in ${language === 'en' ? 'English' : 'Czech'} only`, async (t) => {
    const { page, errors } = await openIn(t, locale, query);
    await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
    assert.equal(await page.evaluate(() => document.documentElement.lang), language);
    assert.equal(await page.locator('#again').textContent(), language === 'en' ? 'Play again' : 'Hrat znovu');
    assert.match(await page.locator('#status').textContent(),
      language === 'en' ? /^Game - seed 5 - VGA 640x480$/ : /^Hra - seminko 5 - VGA 640x480$/);
    assertOnly(await shownText(page), language);
    assert.deepEqual(errors, []);
  });
}

// The program's own line in the page's language: the script's fault, in the end box's detail.
for (const language of ['en', 'cs']) {
  test(`a script's fault is said in ${language} by the page and the program alike`, async (t) => {
    const { page, errors } = await openIn(t, 'en-US', `?script=scripts/malformed.script&lang=${language}`);
    await waitFor(page, () => vrtulnik.done);
    await page.locator('#end').waitFor({ state: 'visible' });
    const text = await page.locator('#end-text').textContent();
    const detail = await page.locator('#end-detail').textContent();
    if (language === 'en') {
      assert.equal(text, 'The script cannot be played: it has an error.');
      assert.match(detail, /:3: unknown event 'jump'$/);
    } else {
      assert.equal(text, 'Skript nelze prehrat: je v nem chyba.');
      assert.match(detail, /:3: neznama udalost 'jump'$/);
    }
    assertOnly(detail.replace(/^vrtulnik: \S+/, '').replace(/'jump'/, ''), language);
    assertOnly(await shownText(page), language);
    assert.deepEqual(errors, []);
  });
}

test('the language setting changes the page at once, is kept, and ?lang= wins over it', async (t) => {
  const { page, errors } = await openIn(t, 'en-US', '?seed=5');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#setting-language').inputValue(), 'auto');
  await page.selectOption('#setting-language', 'cs');
  assert.equal(await page.locator('#again').textContent(), 'Hrat znovu');
  assert.equal(await page.locator('#fullscreen').textContent(), 'Cela obrazovka');
  assert.equal(await page.evaluate(() => localStorage.getItem('vrtulnik.language')), 'cs');
  await page.reload();
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#setting-language').inputValue(), 'cs');
  assert.match(await page.locator('#status').textContent(), /^Hra - seminko 5 /);
  assertOnly(await shownText(page), 'cs');
  await page.goto(page.url() + '&lang=en');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#again').textContent(), 'Play again');
  // Back to the browser's language.
  await page.selectOption('#setting-language', 'auto');
  assert.equal(await page.evaluate(() => localStorage.getItem('vrtulnik.language')), 'auto');
  assert.deepEqual(errors, []);
});

test('a language the page has not is a notice in the browser\'s language, and the default holds', async (t) => {
  const { page, errors } = await openIn(t, 'en-US', '?seed=5&lang=de');
  await waitFor(page, () => vrtulnik.trace.some((r) => r.event === 'frame'));
  assert.equal(await page.locator('#notice').textContent(),
    'In the address: lang=de is not valid (it should be en, cs). The default holds.');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.deepEqual(errors, []);
});
