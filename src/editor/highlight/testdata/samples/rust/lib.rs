//! Note storage.
use std::collections::HashMap;
use std::fmt;

/// A note with an id.
#[derive(Debug, Clone, PartialEq)]
pub struct Note<'a> {
    pub id: u64,
    pub title: &'a str,
}

pub trait Store {
    fn get(&self, id: u64) -> Option<&Note<'_>>;
}

impl<'a> fmt::Display for Note<'a> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "#{} {}", self.id, self.title)
    }
}

pub fn index<'a>(notes: &'a [Note<'a>]) -> HashMap<u64, &'a Note<'a>> {
    let mut map = HashMap::with_capacity(notes.len());
    for n in notes.iter().filter(|n| n.id > 0) {
        map.insert(n.id, n);
    }
    let raw = r#"raw "string""#;
    let bytes = b"bytes\n";
    let c = 'c';
    let big = 0xFFFF_u32 as u64 + 1_000i64 as u64 + 2.5e3f64 as u64;
    println!("{raw} {bytes:?} {c} {big}");
    map
}

macro_rules! square {
    ($x:expr) => { $x * $x };
}

#[cfg(test)]
mod tests {
    #[test]
    fn it_works() { assert_eq!(square!(3), 9); }
}
