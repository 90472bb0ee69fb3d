const query = gql`
  query Note($id: ID!) { note(id: $id) { title } }
`;
const style = css`
  .note { color: ${theme.accent}; }
`;
const markup = html`<p class="x">${text}</p>`;
const deep = `a ${b ? `c ${d ? `e ${f}` : "g"}` : 'h'} i`;
async function* gen() { yield* other(); }
const obj = { get x() { return 1; }, [`key${n}`]: n, 'q': /=>/g };
x = y
  / 2 / z;
