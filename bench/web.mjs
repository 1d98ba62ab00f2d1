#!/usr/bin/env node
// What the web page costs in headless Firefox: the site's bytes (and gzipped), the time
// from navigation to the load event and to the title's first frame, the time from a key
// taken to the canvas drawn with it, and memory; and in Chromium as a phone (390x844 at 3
// device pixels each, touch) with its CPU slowed 4 and 6 times, the first frame and the
// keys. Prints "name value" lines for bench_main.cpp. Uses the puppeteer-core that
// `npm ci --prefix tests/web` installs.
//
// Usage: node web.mjs PAGE_FILE FIREFOX CHROMIUM
'use strict';

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const {default: puppeteer} = await import(
  path.join(here, '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));

const [pageFile, firefox, chromium] = process.argv.slice(2);
const SLOWDOWNS = [4, 6];
const LOADS = 5;
const KEYS = 'Robin Quorvex Smith';
const WAIT = {timeout: 60000, polling: 10};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1];

// The resident memory of a process and all its children, in KiB.
function treeRss(pid) {
  let kib = 0;
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
  if (status) kib += Number(status[1]);
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    const children = fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    for (const child of children ? children.split(' ') : []) kib += treeRss(child);
  }
  return kib;
}

const site = fs.readFileSync(pageFile);
console.log(`site-bytes ${site.length}`);
console.log(`site-gzip-bytes ${zlib.gzipSync(site, {level: 9}).length}`);

// The page loaded LOADS times: the medians of its first frame and its load event from
// navigation, and of the first frame after the load event.
async function loadTimes(page) {
  await page.evaluateOnNewDocument(() => { window.talivornexaRecord = true; });
  // Each load but the first leaves a run in progress, which asks first.
  page.on('dialog', (dialog) => dialog.accept());
  const firstFrames = [];
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    await page.goto(`file://${path.resolve(pageFile)}`);
    await page.waitForFunction(() => window.talivornexa && window.talivornexa.firstFrameAt() !== null,
                               WAIT);
    const times = await page.evaluate(() => ({
      frame: window.talivornexa.firstFrameAt(),
      load: performance.getEntriesByType('navigation')[0].loadEventEnd,
    }));
    firstFrames.push(times.frame);
    loads.push(times.load);
  }
  return {firstFrame: median(firstFrames), load: median(loads),
          afterLoad: median(firstFrames.map((frame, i) => frame - loads[i]))};
}

// The time from each of KEYS taken to the canvas drawn with it, at the name prompt.
async function keyLatencies(page) {
  await page.waitForFunction(() => window.talivornexa.cursor().shown && window.talivornexa.waiting(),
                             WAIT);
  await page.evaluate(() => { window.talivornexa.record.keyLatencies.length = 0; });
  for (const c of KEYS) {
    await page.keyboard.type(c);
    await page.waitForFunction(() => window.talivornexa.waiting(), WAIT);
  }
  return page.evaluate(() => window.talivornexa.record.keyLatencies);
}

const browser = await puppeteer.launch({browser: 'firefox', executablePath: firefox, headless: true});
try {
  const page = await browser.newPage();
  const times = await loadTimes(page);
  console.log(`first-frame-ms ${times.firstFrame.toFixed(1)}`);
  console.log(`load-ms ${times.load.toFixed(1)}`);
  console.log(`first-frame-after-load-ms ${times.afterLoad.toFixed(1)}`);
  const latencies = await keyLatencies(page);
  console.log(`key-ms-max ${Math.max(...latencies).toFixed(2)}`);
  console.log(`key-ms-median ${median(latencies).toFixed(2)}`);
  console.log(`keys ${latencies.length}`);
  console.log(`wasm-memory-bytes ${await page.evaluate(() => window.talivornexaRun.memoryBytes())}`);
  console.log(`browser-rss-kib ${treeRss(browser.process().pid)}`);
} finally {
  await browser.close();
}

const phone = await puppeteer.launch({browser: 'chrome', executablePath: chromium, headless: true,
                                      args: ['--no-sandbox']});
try {
  for (const slowdown of SLOWDOWNS) {
    const page = await phone.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                            hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
    const times = await loadTimes(page);
    console.log(`phone-${slowdown}x-first-frame-ms ${times.firstFrame.toFixed(1)}`);
    console.log(`phone-${slowdown}x-first-frame-after-load-ms ${times.afterLoad.toFixed(1)}`);
    const latencies = await keyLatencies(page);
    console.log(`phone-${slowdown}x-key-ms-p95 ${p95(latencies).toFixed(2)}`);
    await page.close();
  }
} finally {
  await phone.close();
}
