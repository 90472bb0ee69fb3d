import type { Note, Folder } from './model';
import { EventEmitter } from 'events';

export interface Store<T extends { id: string }> {
  get(id: string): Promise<T | undefined>;
  readonly size: number;
}

type Handler<K extends keyof Events> = (payload: Events[K]) => void;
enum Level { Low = 1, High = 'high' }

@Injectable({ providedIn: 'root' })
export class NoteService extends EventEmitter implements Store<Note> {
  private readonly notes = new Map<string, Note>();
  public static instance?: NoteService;

  constructor(private http: HttpClient, @Inject(TOKEN) readonly token: string) {
    super();
  }

  async get(id: string): Promise<Note | undefined> {
    const cached = this.notes.get(id);
    if (cached !== undefined) return cached;
    const note = await this.http.get<Note>(`/api/notes/${encodeURIComponent(id)}`).toPromise();
    return note as Note;
  }

  get size(): number { return this.notes.size; }

  filter<T extends Note = Note>(pred: (n: T) => boolean): T[] {
    return [...this.notes.values()].filter(pred as (n: Note) => boolean) as T[];
  }
}

declare module 'events' { interface Extra { x: number } }
const generic = <T,>(x: T): T => x;
let u: unknown = null!, n: never, tuple: [string, number?] = ['a'];
export default abstract class Base<in out T> { abstract run(): void; }
