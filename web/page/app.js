// The Zorva web remote. The door sends the player's status; the page draws
// it and sends commands. The pairing token comes once in the address's
// fragment (never sent to the server), then lives in this browser's storage.
'use strict';

const TOKEN_KEY = 'zorva.token';
const ROW_HEIGHT = 48;
const STATES = { 0: 'Stop', 1: 'Wiedergabe', 3: 'Pause' };
const $ = (id) => document.getElementById(id);

const page = {
  socket: null,
  status: null,
  statusAt: 0,        // performance.now() when `status` arrived
  connectedSince: null,
  retryDelay: 500,
  retryTimer: 0,
  denied: 0,          // 401 or 429: no automatic retry
  dragging: false,
  lastVolume: 128,
  coverFor: null,
  coverUrl: null,
  titles: null,       // the playlist, as the door sent it
  lowered: null,      // the same, lower case, for the search
  shown: null,        // indices that match the search
  asking: null,
  marks: {},          // timings for the benchmarks
};
window.zorva = page;

function takeToken() {
  const fragment = location.hash.slice(1);
  if (/^[0-9a-fA-F]{32}$/.test(fragment)) {
    localStorage.setItem(TOKEN_KEY, fragment.toLowerCase());
  }
  if (location.hash) {
    history.replaceState(null, '', location.pathname);
  }
  return localStorage.getItem(TOKEN_KEY);
}

function token() {
  return localStorage.getItem(TOKEN_KEY) || '';
}

function showOnly(id) {
  for (const part of ['unpaired', 'down', 'player']) {
    $(part).hidden = part !== id;
  }
}

function setLink(text, lost) {
  const link = $('link');
  link.textContent = text;
  link.classList.toggle('lost', lost);
}

// ---- the connection ------------------------------------------------------

function connect() {
  clearTimeout(page.retryTimer);
  page.retryTimer = 0;
  if (page.socket) return;
  if (!token()) {
    unpaired('Öffnen Sie am PC die Zorva-Einstellungen, Teil „Web-Fernbedienung“, und scannen Sie den QR-Code mit diesem Gerät.');
    return;
  }
  page.denied = 0;
  const socket = new WebSocket(`ws://${location.host}/ws`);
  page.socket = socket;
  socket.onopen = () => socket.send(JSON.stringify({ token: token() }));
  socket.onmessage = (event) => receive(JSON.parse(event.data));
  socket.onclose = (event) => {
    page.socket = null;
    page.connectedSince = null;
    if (event.code === 4401 || page.denied === 401) {
      unpaired('Dieses Gerät ist nicht (mehr) gekoppelt. Scannen Sie den QR-Code in den Zorva-Einstellungen am PC.');
    } else if (event.code === 4429 || page.denied === 429) {
      unpaired('Zu viele falsche Versuche. Bitte warten Sie eine Minute.');
    } else {
      retryLater();
    }
  };
}

function retryLater() {
  if (page.retryTimer) return;
  const seconds = Math.max(1, Math.round(page.retryDelay / 1000));
  setLink(`Verbindung unterbrochen – neuer Versuch in ${seconds} s …`, true);
  page.retryTimer = setTimeout(() => { page.retryTimer = 0; connect(); }, page.retryDelay);
  page.retryDelay = Math.min(page.retryDelay * 2, 5000);
}

function unpaired(text) {
  $('unpaired-text').textContent = text;
  showOnly('unpaired');
  setLink('Nicht verbunden', true);
}

function send(message) {
  if (page.socket && page.socket.readyState === WebSocket.OPEN) {
    page.socket.send(JSON.stringify(message));
  }
}

function receive(message) {
  if (message.type === 'welcome') {
    page.retryDelay = 500;
    page.connectedSince = new Date();
    setLink(`Verbunden mit ${location.hostname}`, false);
  } else if (message.type === 'denied') {
    page.denied = message.code;
  } else if (message.type === 'status') {
    if (message.player) {
      page.status = message;
      page.statusAt = performance.now();
      showOnly('player');
      draw();
    } else {
      page.status = null;
      showOnly('down');
      $('start').disabled = false;
    }
    if (!page.marks.firstStatus) page.marks.firstStatus = performance.now();
  }
}

// ---- drawing the status --------------------------------------------------

function clock(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  const hours = Math.floor(s / 3600);
  const mm = String(Math.floor(s / 60) % 60).padStart(2, '0');
  const ss = String(s % 60).padStart(2, '0');
  return hours > 0 ? `${hours}:${mm}:${ss}` : `${mm}:${ss}`;
}

// The record's position, advanced by the page's own clock while playing.
function position() {
  const status = page.status;
  let seconds = status.position;
  if (status.state === 1) seconds += (performance.now() - page.statusAt) / 1000;
  return status.length > 0 ? Math.min(seconds, status.length) : seconds;
}

function draw() {
  const status = page.status;
  $('state').textContent = STATES[status.state] || 'Stop';
  $('title').textContent = status.title || baseName(status.file);
  $('artist').textContent = status.artist;
  $('position').textContent = status.count > 0 ? `Datei ${status.index + 1} von ${status.count}` : '';
  $('total').textContent = clock(status.length);
  const seek = $('seek');
  seek.max = String(Math.max(0, status.length));
  if (!page.dragging) $('volume').value = String(status.volume);
  $('mute').setAttribute('aria-pressed', String(status.volume === 0));
  if (status.volume > 0) page.lastVolume = status.volume;
  $('shuffle').setAttribute('aria-pressed', String(status.shuffle));
  $('repeat').setAttribute('aria-pressed', String(status.repeat));
  tick();
  drawCover();
  if ($('info').open) drawInfo();
  if ($('jump').open) drawRows();
}

function tick() {
  if (!page.status) return;
  const seconds = position();
  $('elapsed').textContent = clock(seconds);
  if (!page.dragging) $('seek').value = String(Math.floor(seconds));
}

function baseName(path) {
  return (path || '').split(/[\\/]/).pop();
}

function channels(count) {
  if (count === 1) return 'Mono';
  if (count === 2) return 'Stereo';
  return String(count);
}

function authorized(path) {
  return fetch(path, { headers: { Authorization: `Bearer ${token()}` }, cache: 'no-store' })
    .then((response) => {
      if (!response.ok) throw new Error(String(response.status));
      return response;
    });
}

function drawCover() {
  const key = `${page.status.index}\n${page.status.file}`;
  if (key === page.coverFor) return;
  page.coverFor = key;
  authorized('/api/cover')
    .then((response) => response.blob())
    .then((blob) => {
      if (key !== page.coverFor) return;
      if (page.coverUrl) URL.revokeObjectURL(page.coverUrl);
      page.coverUrl = URL.createObjectURL(blob);
      $('cover').src = page.coverUrl;
    })
    .catch(() => { page.coverFor = null; });
}

function drawInfo() {
  const status = page.status;
  const facts = [
    ['Dateiname', status ? status.file : ''],
    ['Titel', status ? status.title : ''],
    ['Interpret', status ? status.artist : ''],
    ['Samplerate', status ? `${status.sampleRate} kHz` : ''],
    ['Bitrate', status ? `${status.bitrate} kbps` : ''],
    ['Kanäle', status ? channels(status.channels) : ''],
    ['Verbunden mit', location.host],
    ['Verbunden seit', page.connectedSince ? page.connectedSince.toLocaleTimeString('de-DE') : '–'],
  ];
  const list = $('info-list');
  list.replaceChildren();
  for (const [name, value] of facts) {
    const term = document.createElement('dt');
    term.textContent = name;
    const detail = document.createElement('dd');
    detail.textContent = value;
    list.append(term, detail);
  }
}

// ---- the jump list: a virtual list over the whole playlist ----------------

function openJump() {
  $('search').value = '';
  $('jump-count').textContent = 'Empfange Playlist …';
  page.titles = null;
  page.shown = null;
  page.needle = '';
  drawRows();
  $('jump').showModal();
  const started = performance.now();
  authorized('/api/playlist')
    .then((response) => response.json())
    .then((titles) => {
      page.titles = titles;
      page.lowered = titles.map((title) => title.toLowerCase());
      filter();
      page.marks.playlistShown = performance.now() - started;
      $('search').focus();
    })
    .catch(() => { $('jump-count').textContent = 'Die Playlist konnte nicht geladen werden.'; });
}

function filter() {
  const started = performance.now();
  const needle = $('search').value.trim().toLowerCase();
  const lowered = page.lowered || [];
  if (!needle) {
    page.shown = null;
  } else {
    // Typing on narrows what already matched; anything else searches all.
    const narrowing = page.shown && page.needle && needle.startsWith(page.needle);
    const candidates = narrowing ? page.shown : null;
    const shown = [];
    if (candidates) {
      for (const i of candidates) {
        if (lowered[i].includes(needle)) shown.push(i);
      }
    } else {
      for (let i = 0; i < lowered.length; i++) {
        if (lowered[i].includes(needle)) shown.push(i);
      }
    }
    page.shown = shown;
  }
  page.needle = needle;
  const count = page.shown ? page.shown.length : lowered.length;
  $('jump-count').textContent = needle ? `${count} von ${lowered.length} Einträgen` : `${lowered.length} Einträge`;
  $('list').scrollTop = 0;
  drawRows();
  page.marks.lastFilter = performance.now() - started;
}

function drawRows() {
  const list = $('list');
  const titles = page.titles || [];
  const count = page.shown ? page.shown.length : titles.length;
  const space = $('list-space');
  space.style.height = `${count * ROW_HEIGHT}px`;
  const first = Math.max(0, Math.floor(list.scrollTop / ROW_HEIGHT) - 5);
  const last = Math.min(count, Math.ceil((list.scrollTop + list.clientHeight) / ROW_HEIGHT) + 5);
  const rows = [];
  const current = page.status ? page.status.index : -1;
  for (let i = first; i < last; i++) {
    const index = page.shown ? page.shown[i] : i;
    const row = document.createElement('div');
    row.className = index === current ? 'row current' : 'row';
    row.setAttribute('role', 'option');
    row.tabIndex = -1;
    row.dataset.index = String(index);
    row.style.top = `${i * ROW_HEIGHT}px`;
    const number = document.createElement('span');
    number.className = 'number';
    number.textContent = String(index + 1);
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = titles[index];
    row.append(number, name);
    rows.push(row);
  }
  space.replaceChildren(...rows);
}

function jumpTo(index) {
  send({ cmd: 'jump', value: index });
  $('jump').close();
}

// ---- questions -----------------------------------------------------------

function ask(text) {
  return new Promise((resolve) => {
    $('ask-text').textContent = text;
    page.asking = resolve;
    $('ask').showModal();
  });
}

function answer(yes) {
  const resolve = page.asking;
  page.asking = null;
  $('ask').close();
  if (resolve) resolve(yes);
}

async function closePlayer() {
  if (await ask('Soll Winamp wirklich beendet werden?')) send({ cmd: 'closePlayer' });
}

async function shutdownPc() {
  if (await ask('Soll Windows wirklich beendet werden?')) send({ cmd: 'shutdownPc' });
}

async function restartPc() {
  if (!(await ask('Soll Windows wirklich neu gestartet werden?'))) return;
  const again = await ask('Soll Winamp nach dem Windows-Neustart automatisch wieder gestartet werden?');
  send({ cmd: 'restartPc', startPlayer: again });
}

function pairMore() {
  authorized('/api/pair')
    .then((response) => response.blob())
    .then((blob) => {
      $('pair-code').src = URL.createObjectURL(blob);
      $('pair').showModal();
    })
    .catch(() => {});
}

// ---- wiring --------------------------------------------------------------

function wire() {
  for (const button of document.querySelectorAll('[data-cmd]')) {
    button.addEventListener('click', () => send({ cmd: button.dataset.cmd }));
  }
  const seek = $('seek');
  seek.addEventListener('input', () => {
    page.dragging = true;
    $('elapsed').textContent = clock(Number(seek.value));
  });
  seek.addEventListener('change', () => {
    page.dragging = false;
    send({ cmd: 'seek', value: Number(seek.value) * 1000 });
  });
  const volume = $('volume');
  volume.addEventListener('input', () => { page.dragging = true; });
  volume.addEventListener('change', () => {
    page.dragging = false;
    send({ cmd: 'volume', value: Number(volume.value) });
  });
  $('mute').addEventListener('click', () => {
    const muted = page.status && page.status.volume === 0;
    send({ cmd: 'volume', value: muted ? page.lastVolume : 0 });
  });
  $('start').addEventListener('click', () => {
    $('start').disabled = true;
    send({ cmd: 'startPlayer' });
  });
  $('restart-player').addEventListener('click', () => send({ cmd: 'restartPlayer' }));
  $('close-player').addEventListener('click', closePlayer);
  $('shutdown').addEventListener('click', shutdownPc);
  $('restart-pc').addEventListener('click', restartPc);
  $('pair-more').addEventListener('click', pairMore);
  $('open-jump').addEventListener('click', openJump);
  $('open-info').addEventListener('click', () => { drawInfo(); $('info').showModal(); });
  $('ask-yes').addEventListener('click', () => answer(true));
  $('ask-no').addEventListener('click', () => answer(false));
  $('ask').addEventListener('cancel', () => answer(false));
  for (const button of document.querySelectorAll('[data-close]')) {
    button.addEventListener('click', () => button.closest('dialog').close());
  }
  $('search').addEventListener('input', filter);
  $('search').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && page.shown && page.shown.length > 0) jumpTo(page.shown[0]);
  });
  const list = $('list');
  list.addEventListener('scroll', drawRows, { passive: true });
  list.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (row) jumpTo(Number(row.dataset.index));
  });
  $('retry').addEventListener('click', () => { page.retryDelay = 500; connect(); });
  window.addEventListener('online', () => { page.retryDelay = 500; connect(); });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && !page.socket && !page.denied) connect();
  });
  setInterval(tick, 250);
}

takeToken();
wire();
connect();
